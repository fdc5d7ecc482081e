#pragma once

#include "ViewController/Geometry/Rect.h"

#include <cstddef>
#include <optional>
#include <vector>

// The arithmetic of the validating text field and of its error bubble, bottom-up, in
// the coordinates of the field's superview.
namespace ombrel::ui::geometry {

// The inner text field, inside a field of `field` size.
Rect innerTextFieldFrame(Size field);

// The bubble beside the field is this wide and its text this wide; it stands this far
// right of the field, or this far under it.
inline constexpr double kBubbleWidth = 162;
inline constexpr double kBubbleTextWidth = 126;
inline constexpr double kBubbleGap = 10;
inline constexpr double kBubbleUnderGap = 2;
// Under the field, the text is this much narrower than the field.
inline constexpr double kBubbleUnderTextInset = 36;
// The box the message is measured in is this high.
inline constexpr double kBubbleTextBoxHeight = 200;
// The bubble is the text's height plus these margins.
inline constexpr double kBubbleVerticalMargins = 8 + 14;
// The shift of a bubble that would fall below the superview.
inline constexpr double kBubbleLowShift = 230;

enum class BubbleSide { Right, Under };

// Where the bubble of a field at `field` goes, in a superview `superviewWidth` wide,
// and how wide the box is that its message is measured in.
struct BubbleLayout {
    BubbleSide side = BubbleSide::Right;
    double textWidth = 0;
};
BubbleLayout bubbleLayout(const Rect& field, double superviewWidth);

// The bubble's frame once the message measured `textHeight` in that box (0 without a
// message). A bubble that would start below the superview's bottom edge moves 230 to
// the right onto the field's bottom edge, 230 narrower; where that leaves it no width,
// it stays in the superview instead: a bubble on the right rests on the superview's
// bottom edge, still beside the field, and one under the field goes above it.
Rect bubbleFrame(const Rect& field, Size superview, double textHeight);

// Tab: among `candidates` (the frames of the editable sibling fields), the one that
// Tab moves to from a field at `current`: the nearest lower one (greatest y below the
// field's), the first in order among equals; none when no field lies lower.
std::optional<std::size_t> nextFieldBelow(const Rect& current, const std::vector<Rect>& candidates);

}  // namespace ombrel::ui::geometry
