#pragma once

#include "ViewController/Geometry/Rect.h"

#include <vector>

// The token picker's arithmetic, bottom-up: the parts of one token, and the rows the
// tokens flow into.
namespace ombrel::ui::geometry {

// Every token starts out at this frame, before its text has measured it.
inline constexpr Rect kTokenStartFrame{0, 0, 100, 25};
// A token's text field before it is measured.
inline constexpr Rect kTokenLabelStartFrame{3, 0, 210, 24};
inline constexpr double kTokenHeight = 25;
inline constexpr double kTokenRowPitch = 28;

// A token showing a contact whose text is `textWidth` wide: the rounded label around
// the text, the remove button over the label's right end (editable pickers only), and
// the token.
struct ContactTokenFrames {
    Rect label;
    Rect deleteButton;
    Size token;
};
ContactTokenFrames contactTokenFrames(float textWidth);

// The input token, measured by its placeholder's width whatever is typed.
struct InputTokenFrames {
    Rect label;
    Size token;
};
InputTokenFrames inputTokenFrames(float placeholderWidth);

// The tokens, of the measured widths in order, flowed left to right into rows 28
// apart. The running position is kept in whole points: each token's right edge lies on
// a whole point, its left edge wherever its width puts it. A token that would reach
// the content's width starts a new row, even the first one. The content is as high as
// its rows (one row when empty), or as the picker when that is higher, and the first
// row is on top.
struct TokenFlow {
    std::vector<Rect> frames;  // in the content's coordinates
    double contentHeight = 0;
};
TokenFlow tokenFlow(const std::vector<float>& textWidths, double contentWidth, double pickerHeight);

}  // namespace ombrel::ui::geometry
