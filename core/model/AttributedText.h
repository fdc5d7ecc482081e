#pragma once

#include <optional>
#include <string>
#include <vector>

// A text in runs, each with an optional font, for the screens to format in their
// own way: the core stays free of any toolkit's rich text. The texts themselves
// are plain, never markup.
struct TextRun {
    std::string text;
    std::optional<std::string> fontName;  // none: the label's own font
    std::optional<double> fontSize;       // in points; none with no font name

    bool operator==(const TextRun&) const = default;
};

struct AttributedText {
    std::vector<TextRun> runs;

    // The runs' texts one after the other.
    std::string text() const {
        std::string whole;
        for (const TextRun& run : runs) {
            whole += run.text;
        }
        return whole;
    }
};
