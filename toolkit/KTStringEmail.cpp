#include "toolkit/KTStringEmail.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The word characters of ICU regular expressions (\w), and the hyphen.
bool isWordOrHyphen(UChar32 c) {
    if (c == '-') {
        return true;
    }
    if (c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) {
        return true;
    }
    switch (u_charType(c)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_CONNECTOR_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

// [a-zA-Z] compared without regard to case: the ASCII letters and the two letters
// whose case folding is one of them, LONG S (s) and KELVIN SIGN (k).
bool isAsciiLetter(UChar32 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0x017F || c == 0x212A;
}

bool isAsciiDigit(UChar32 c) {
    return c >= '0' && c <= '9';
}

using Segment = std::vector<UChar32>;

// Splits at "."; false when the text is not valid UTF-8.
bool splitAtDots(std::string_view text, std::vector<Segment>& segments) {
    segments.assign(1, {});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) {
            return false;
        }
        if (c == '.') {
            segments.emplace_back();
        } else {
            segments.back().push_back(c);
        }
    }
    return true;
}

bool allOf(const Segment& segment, bool (*test)(UChar32)) {
    return std::all_of(segment.begin(), segment.end(), test);
}

bool isValidLocalPart(const std::vector<Segment>& words) {
    for (const Segment& word : words) {
        if (word.empty() || !allOf(word, isWordOrHyphen)) {
            return false;
        }
    }
    if (words.size() > 1) {
        return true;
    }
    const Segment& word = words.front();
    return word.size() >= 2 || isAsciiLetter(word.front());
}

// One to three digits with a value of at most 255 (a leading zero is allowed).
bool isIPv4Number(const Segment& digits) {
    if (digits.empty() || digits.size() > 3 || !allOf(digits, isAsciiDigit)) {
        return false;
    }
    int value = 0;
    for (UChar32 digit : digits) {
        value = value * 10 + static_cast<int>(digit - '0');
    }
    return value <= 255;
}

bool isValidDomain(const std::vector<Segment>& labels) {
    if (labels.size() == 4 && std::all_of(labels.begin(), labels.end(), isIPv4Number)) {
        return true;
    }
    if (labels.size() < 2) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        const Segment& label = labels[i];
        if (label.size() < 2 || !isAsciiLetter(label.front()) || !allOf(label, isWordOrHyphen)) {
            return false;
        }
    }
    const Segment& last = labels.back();
    return last.size() >= 2 && last.size() <= 20 && allOf(last, isAsciiLetter);
}

}  // namespace

bool KTStringEmail::isValidMail(std::string_view text) {
    std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
        return false;
    }
    std::vector<Segment> local;
    std::vector<Segment> domain;
    // A second "@" lands in the domain, where no label may hold it.
    return splitAtDots(text.substr(0, at), local) && isValidLocalPart(local) &&
           splitAtDots(text.substr(at + 1), domain) && isValidDomain(domain);
}

std::string KTStringEmail::getStandardEmail(std::string_view text) {
    std::size_t open = text.find('<');
    if (open == std::string_view::npos) {
        return std::string(text);
    }
    std::size_t close = text.find('>');
    std::size_t first = close == std::string_view::npos ? open : std::min(open, close);
    // Without ">" the address runs to the end of the text.
    std::size_t last = close == std::string_view::npos ? text.size() - 1 : std::max(open, close);
    std::string address;
    for (char c : text.substr(first, last - first + 1)) {
        if (c != '<' && c != '>') {
            address += c;
        }
    }
    return address;
}
