#include "ViewController/Geometry/TokensGeometry.h"

#include <algorithm>

namespace ombrel::ui::geometry {
namespace {

// A token is its text's width and this much more: 10 inside its rounded label, 10
// beside it.
constexpr float kTokenPadding = 20;
constexpr float kLabelPadding = 10;
// The remove button sits on the label's right end, this far in from it.
constexpr double kDeleteButtonInset = 20;
constexpr double kDeleteButtonSize = 18;
constexpr double kDeleteButtonY = 2;
// The input token's field is 25 wider than its placeholder: the validating field keeps
// its line 8 in from either side, so the line of a field 3 in from the token's left
// ends at the token's right edge, and the placeholder shows whole. The token starts 10
// wider than its layout makes it.
constexpr float kInputLabelPadding = 25;
constexpr float kInputTokenPadding = 30;

}  // namespace

ContactTokenFrames contactTokenFrames(float textWidth) {
    ContactTokenFrames frames;
    frames.label =
        Rect{kTokenLabelStartFrame.x, kTokenLabelStartFrame.y,
             static_cast<double>(textWidth + kLabelPadding), kTokenLabelStartFrame.height};
    frames.deleteButton = Rect{frames.label.maxX() - kDeleteButtonInset, kDeleteButtonY,
                               kDeleteButtonSize, kDeleteButtonSize};
    frames.token = Size{static_cast<double>(textWidth + kTokenPadding), kTokenHeight};
    return frames;
}

InputTokenFrames inputTokenFrames(float placeholderWidth) {
    InputTokenFrames frames;
    frames.label = Rect{kTokenLabelStartFrame.x, kTokenLabelStartFrame.y,
                        static_cast<double>(placeholderWidth + kInputLabelPadding),
                        kTokenLabelStartFrame.height};
    frames.token = Size{static_cast<double>(placeholderWidth + kInputTokenPadding), kTokenHeight};
    return frames;
}

TokenFlow tokenFlow(const std::vector<float>& textWidths, double contentWidth,
                    double pickerHeight) {
    TokenFlow flow;
    int row = 1;
    int position = 0;
    for (float textWidth : textWidths) {
        // In single precision, as the widths are measured.
        const float width = textWidth + kTokenPadding;
        const float end = static_cast<float>(position) + width;
        if (end < contentWidth) {
            position = static_cast<int>(end);
        } else {
            ++row;
            position = static_cast<int>(width);
        }
        flow.frames.push_back(Rect{static_cast<double>(static_cast<float>(position) - width),
                                   -kTokenRowPitch * row, static_cast<double>(width),
                                   kTokenHeight});
    }
    const double rowsHeight = textWidths.empty() ? kTokenRowPitch : kTokenRowPitch * row;
    flow.contentHeight = std::max(rowsHeight, pickerHeight);
    for (Rect& frame : flow.frames) {
        frame.y += flow.contentHeight;
    }
    return flow;
}

}  // namespace ombrel::ui::geometry
