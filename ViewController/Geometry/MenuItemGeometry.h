#pragma once

#include "ViewController/Geometry/Rect.h"

// Where a custom menu entry puts its icon and title, bottom-up inside the entry.
namespace ombrel::ui::geometry {

enum class MenuItemLayout : int {
    IconAboveTitle = 0,
    IconLeftOfTitle = 1,
};

struct MenuItemFrames {
    Rect button;
    Rect icon;
    Rect title;
};

// At creation: the icon 30 by 22.
MenuItemFrames menuItemFramesAtCreation(Size view, MenuItemLayout layout);
// Once the title and image are set, with the current icon size; the title of an entry
// with the icon above keeps its origin `titleOrigin`.
MenuItemFrames menuItemFramesForContent(Size view, Size icon, MenuItemLayout layout,
                                        Point titleOrigin);

}  // namespace ombrel::ui::geometry
