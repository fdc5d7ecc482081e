/*
 * Computes the button, icon and title frames of a menu entry, first for an icon of fixed size and
 * later for the icon it really has. The button fills the entry both times; the layout decides how
 * the icon and title share the space.
 */
#include "ViewController/Geometry/MenuItemGeometry.h"

#include <cmath>

namespace ombrel::ui::geometry {

namespace {

constexpr Size kIconAtCreation{30, 22};
constexpr double kIconInset = 5;
constexpr double kTitleGap = 10;
constexpr double kTitleLift = 4;
constexpr double kTitleHeightAbove = 20;

// Drops the fraction to keep the icon on a whole unit: a view 75 wide and an icon 30 wide give 22,
// not 22.5.
double centredIconX(double viewWidth, double iconWidth) {
    return std::trunc((viewWidth - iconWidth) * 0.5);
}

}  // namespace

MenuItemFrames menuItemFramesAtCreation(Size view, MenuItemLayout layout) {
    const Rect button{0, 0, view.width, view.height};
    if (layout == MenuItemLayout::IconLeftOfTitle) {
        // This comes to 30 + 5 + 10 = 45, so an entry 120 wide leaves 75 for the title.
        const double titleX = kIconAtCreation.width + kIconInset + kTitleGap;
        return MenuItemFrames{
            button, Rect{kIconInset, 0, kIconAtCreation.width, kIconAtCreation.height},
            Rect{titleX, kTitleLift, view.width - titleX, view.height - kTitleLift}};
    }
    return MenuItemFrames{button,
                          Rect{centredIconX(view.width, kIconAtCreation.width), 0,
                               kIconAtCreation.width, kIconAtCreation.height},
                          Rect{0, kIconAtCreation.height + kTitleLift, view.width,
                               view.height - kIconAtCreation.height + kTitleLift}};
}

// The title origin is read only when the icon is above; with the icon on the left, the title's
// start follows the icon's width.
MenuItemFrames menuItemFramesForContent(Size view, Size icon, MenuItemLayout layout,
                                        Point titleOrigin) {
    const Rect button{0, 0, view.width, view.height};
    if (layout == MenuItemLayout::IconLeftOfTitle) {
        const double titleX = icon.width + kIconInset + kTitleGap;
        return MenuItemFrames{button, Rect{kIconInset, 0, icon.width, icon.height},
                              Rect{titleX, 0, view.width - titleX, view.height}};
    }
    // A new icon size moves only the icon here, so the caller has to pass the origin the title
    // already has.
    return MenuItemFrames{button,
                          Rect{centredIconX(view.width, icon.width), 0, icon.width, icon.height},
                          Rect{titleOrigin.x, titleOrigin.y, view.width, kTitleHeightAbove}};
}

}  // namespace ombrel::ui::geometry
