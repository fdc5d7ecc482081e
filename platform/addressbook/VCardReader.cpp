/*
 * Turns the bytes of a vCard file into records. read() takes one unfolded line at a time from a
 * LineUnfolder; a BEGIN line opens a CardBuilder, and the lines inside pass through add(),
 * parseProperty() and take(). An END line, a nested BEGIN or the end of the bytes closes the card
 * through finish(), which gives a record or counts the card as skipped. A parsed property only
 * views the current line, whose buffer the next line overwrites, so take() copies what it keeps.
 */
#include "platform/addressbook/VCardReader.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform::addressbook {

namespace {

constexpr std::string_view kTag = "AddressBook";

// ASCII only and independent of the locale: bytes of 0x80 and above pass unchanged, so multi-byte
// UTF-8 characters survive upperCased().
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal takes b's length on faith and
    // would read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string upperCased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

// Returns a view into the caller's text. A caller that trims a temporary string has to copy the
// result within the same expression, as take() does.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most
// U+10FFFF).
bool isUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong two-byte forms, and leads above 0xF4 only points
        // past U+10FFFF, so neither range is accepted. A stray continuation byte (0x80 to 0xBF)
        // fails here too.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) |
            // 0x29 gives 0xE9.
            point = (point << 6) | (next & 0x3Fu);
        }
        // Indexed by sequence length: the smallest point that needs that many bytes. E0 80 80
        // decodes to 0, below 0x800 for length 3, and is refused as overlong.
        static constexpr std::array<std::uint32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        at += length;
    }
    return true;
}

// The parts of `value` between unescaped `separator`s, escapes kept.
std::vector<std::string_view> splitRaw(std::string_view value, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        // For a value like a\,b,c the backslash steps over the first comma, so the parts are a\,b
        // and c. A backslash at the very end just ends the loop.
        if (value[at] == '\\') {
            ++at;  // the escaped character is no separator
        } else if (value[at] == separator) {
            parts.push_back(value.substr(start, at - start));
            start = at + 1;
        }
    }
    // The last part is added even when it is empty, so the result has at least one element. take()
    // relies on this when it reads parts[0] of an empty N.
    parts.push_back(value.substr(std::min(start, value.size())));
    return parts;
}

// The same parts with their escapes undone.
std::vector<std::string> splitUnescaped(std::string_view value, char separator) {
    std::vector<std::string> parts;
    // Splitting has to come before unescaping: once \, has become a plain comma it can no longer
    // be told from a separator.
    for (std::string_view part : splitRaw(value, separator)) {
        parts.push_back(VCardReader::unescapeText(part));
    }
    return parts;
}

// A structured component's values (N's "Jean,Luc") as one text.
std::string joinedValues(std::string_view component) {
    std::string joined;
    for (const std::string& part : splitUnescaped(component, ',')) {
        std::string_view piece = trimmed(part);
        // Blank values are dropped before the space is added, so "Jean,,Luc" becomes "Jean Luc"
        // with a single space.
        if (piece.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined.push_back(' ');
        }
        joined += piece;
    }
    return joined;
}

// Accepts the standard alphabet and the URL-safe one, even mixed. Anything else gives -1,
// including '=', which decodeBase64() handles itself.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+' || c == '-') {
        return 62;
    }
    if (c == '/' || c == '_') {
        return 63;
    }
    return -1;
}

// The outcomes differ in what they cost in take(): OverCap refuses the whole card, Malformed drops
// only the photo, and None means there was no inline photo to decode.
enum class PhotoOutcome { None, Read, OverCap, Malformed };

// Decodes base64 text (blanks allowed, padding optional) into `out`, refusing before
// any decoding when the result would pass `cap` bytes.
PhotoOutcome decodeBase64(std::string_view text, std::size_t cap, std::string& out) {
    // A first pass counts the symbols and rejects foreign characters, so the size is known before
    // memory is reserved.
    std::size_t symbols = 0;
    for (char c : text) {
        if (base64Value(c) >= 0) {
            ++symbols;
        } else if (c != '=' && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return PhotoOutcome::Malformed;
        }
    }
    // Four symbols carry three bytes, and the rounded-down result is the exact decoded size: 6
    // symbols hold 36 bits, which is 4 bytes. A photo of exactly `cap` bytes passes.
    if (symbols * 3 / 4 > cap) {
        return PhotoOutcome::OverCap;
    }
    // One symbol left over after the groups of four holds 6 bits, too few for a byte, so the text
    // must have been cut or damaged.
    if (symbols % 4 == 1) {
        return PhotoOutcome::Malformed;
    }
    out.clear();
    out.reserve(symbols * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    bool padded = false;
    for (char c : text) {
        if (c == '=') {
            padded = true;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0) {
            continue;
        }
        if (padded) {
            return PhotoOutcome::Malformed;  // symbols after the padding
        }
        // `bits` counts the low bits not yet written out. For "TW" the values 19 and 22 make 1238
        // with 12 bits; shifting right by 4 gives 77, the letter M, and 4 bits stay. Older bits
        // run off the top of the unsigned buffer without effect.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFFu));
        }
    }
    // Text with no symbols at all, only blanks or '=', passes the checks above and ends here as
    // malformed.
    return out.empty() ? PhotoOutcome::Malformed : PhotoOutcome::Read;
}

struct Parameter {
    std::string name;  // upper case
    std::string value;
};

// `value` points into the line given to parseProperty() and is still escaped, while names and
// parameters are copies. A Property must not outlive its line.
struct Property {
    std::string name;  // upper case, without its group
    std::vector<Parameter> parameters;
    std::string_view value;

    // `wanted` must be in upper case, as stored names are and the comparison is exact. When a
    // parameter is repeated, the first one is returned.
    const Parameter* parameter(std::string_view wanted) const {
        for (const Parameter& parameter : parameters) {
            if (parameter.name == wanted) {
                return &parameter;
            }
        }
        return nullptr;
    }
};

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// "group.NAME;param=value;...:value"; none when the line is no property.
std::optional<Property> parseProperty(std::string_view line) {
    Property property;
    std::size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') {
        ++at;
    }
    if (at == line.size()) {
        return std::nullopt;
    }
    std::string_view name = line.substr(0, at);
    // "item1.EMAIL" gives the name EMAIL, and the group is checked and then dropped. In
    // "a.b.EMAIL" the group would be "a.b", whose dot is no name character, so the line is
    // refused.
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        std::string_view group = name.substr(0, dot);
        if (group.empty() || !std::all_of(group.begin(), group.end(), isNameCharacter)) {
            return std::nullopt;
        }
        name = name.substr(dot + 1);
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), isNameCharacter)) {
        return std::nullopt;
    }
    property.name = upperCased(name);
    // Each round starts on a ';' and stops on the next ';' or ':' outside quotes, so after the
    // last parameter `at` stands on the colon before the value.
    while (at < line.size() && line[at] == ';') {
        const std::size_t start = ++at;
        bool quoted = false;
        // Inside quotes ';' and ':' are plain text. In TEL;TYPE="a:b":123 the value is 123, not
        // b":123.
        while (at < line.size() && (quoted || (line[at] != ';' && line[at] != ':'))) {
            if (line[at] == '"') {
                quoted = !quoted;
            }
            ++at;
        }
        if (quoted || at == line.size()) {
            return std::nullopt;  // an open quote or no value
        }
        std::string_view text = line.substr(start, at - start);
        Parameter parameter;
        if (std::size_t equals = text.find('='); equals != std::string_view::npos) {
            parameter.name = upperCased(trimmed(text.substr(0, equals)));
            std::string_view value = text.substr(equals + 1);
            // When the value is nothing but quotes, find_first_not_of gives npos and std::min
            // turns that into the full length, leaving an empty value.
            value.remove_prefix(std::min(value.find_first_not_of('"'), value.size()));
            while (!value.empty() && value.back() == '"') {
                value.remove_suffix(1);
            }
            parameter.value = std::string(value);
        } else {
            // vCard 2.1's bare values ("BASE64", "HOME").
            parameter.value = std::string(trimmed(text));
            // Giving the bare value a name lets readPhoto() find PHOTO;BASE64: under ENCODING just
            // like PHOTO;ENCODING=b:.
            parameter.name = equalsIgnoringCase(parameter.value, "b") ||
                                     equalsIgnoringCase(parameter.value, "base64")
                                 ? "ENCODING"
                                 : "TYPE";
        }
        property.parameters.push_back(std::move(parameter));
    }
    if (at == line.size() || line[at] != ':') {
        return std::nullopt;
    }
    // The value may be empty, as in "TEL:". That still counts as a property; take() decides
    // whether an empty value is kept.
    property.value = line.substr(at + 1);
    return property;
}

// The photo's bytes of an inline PHOTO; a remote address is never fetched.
PhotoOutcome readPhoto(const Property& property, std::size_t cap, std::string& out) {
    std::string_view value = trimmed(property.value);
    // The data: form is tested before ENCODING because its value begins with a header that is not
    // base64 and must be cut off at the comma first.
    if (startsWithIgnoringCase(value, "data:")) {
        const std::size_t comma = value.find(',');
        if (comma == std::string_view::npos) {
            return PhotoOutcome::Malformed;
        }
        std::string_view header = value.substr(0, comma);
        // ";base64" is 7 characters and must end the header, as in "data:image/jpeg;base64". The
        // size test keeps the subtraction from wrapping below zero.
        if (header.size() < 7 || !equalsIgnoringCase(header.substr(header.size() - 7), ";base64")) {
            return PhotoOutcome::None;  // percent-encoded data: no photo format uses it
        }
        return decodeBase64(value.substr(comma + 1), cap, out);
    }
    const Parameter* encoding = property.parameter("ENCODING");
    if (encoding && (equalsIgnoringCase(encoding->value, "b") ||
                     equalsIgnoringCase(encoding->value, "base64"))) {
        return decodeBase64(value, cap, out);
    }
    // Without an encoding the value is not inline data, such as a remote address. The card is kept
    // and its photo stays empty.
    return PhotoOutcome::None;
}

std::string withoutScheme(std::string text, std::string_view scheme) {
    if (startsWithIgnoringCase(text, scheme)) {
        text.erase(0, scheme.size());
    }
    return text;
}

// One card while it is read.
class CardBuilder {
  public:
    // Keeps a reference to the limits and a view of the source name, so both must outlive the
    // builder. In read() they are the reader's member and the caller's argument, which do.
    CardBuilder(const VCardLimits& limits, std::string_view source, std::size_t position)
        : limits_(limits), source_(source), position_(position) {}

    // The first reason wins, and a non-empty refusal_ is itself the mark of a refused card, so
    // `why` must not be empty.
    void refuse(std::string why) {
        if (refusal_.empty()) {
            refusal_ = std::move(why);
        }
    }

    void add(std::string_view line) {
        // A refused card still receives its lines until its END, so read() stays in step with the
        // file while no more work is spent on them.
        if (!refusal_.empty()) {
            return;
        }
        // Counts each line offered, including properties that take() ignores. With a cap of 500,
        // the 500th passes and the 501st refuses the card.
        if (++properties_ > limits_.maximumPropertiesPerCard) {
            refuse("more than " + std::to_string(limits_.maximumPropertiesPerCard) + " properties");
            return;
        }
        // The check runs on the unfolded line, because a fold may fall between the bytes of one
        // character; the physical lines alone could look broken.
        if (!isUtf8(line)) {
            refuse("text that is not UTF-8");
            return;
        }
        std::optional<Property> property = parseProperty(line);
        if (!property) {
            refuse("a line that is no property");
            return;
        }
        take(*property);
    }

    // The finished card, or none (logged) when it was refused.
    std::optional<VCardRecord> finish() {
        if (refusal_.empty() && !versionSeen_) {
            // Both versions require VERSION; without it the card is read as its
            // properties stand.
            platform::log::info(kTag, where() + " has no VERSION; read as it stands");
        }
        if (!refusal_.empty()) {
            platform::log::warning(kTag, where() + " skipped: " + refusal_);
            return std::nullopt;
        }
        // The third card begun in a.vcf gets "a.vcf#3". Skipped cards take a number too, so a
        // card's id does not depend on whether the ones before it could be read.
        if (record_.uid.empty()) {
            record_.uid = std::string(source_) + "#" + std::to_string(position_);
        }
        // Moves the record out, so finish() can be used once per card; read() resets the builder
        // right after it.
        return std::move(record_);
    }

    std::string where() const {
        return "card " + std::to_string(position_) + " of " + std::string(source_);
    }

  private:
    // Repeated properties follow different rules: FN, NICKNAME and PHOTO keep the first one that
    // yields something, N and UID take the last, EMAIL and TEL collect them all. Names not listed
    // here are ignored.
    void take(const Property& property) {
        const std::string& name = property.name;
        if (name == "VERSION") {
            std::string_view version = trimmed(property.value);
            versionSeen_ = true;
            if (version != "3.0" && version != "4.0") {
                // Cut to 16 characters because the text comes from the file and would otherwise
                // put a line of any length into the log.
                refuse("version " + std::string(version.substr(0, 16)) + " is not read");
            }
        } else if (name == "FN") {
            if (record_.formattedName.empty()) {
                // unescapeText() returns a temporary that trimmed() only views, so the copy into a
                // std::string has to be made in this same statement.
                record_.formattedName =
                    std::string(trimmed(VCardReader::unescapeText(property.value)));
            }
        } else if (name == "N") {
            // Components are split with their escapes kept, since joinedValues() still has to tell
            // a separating comma from an escaped one. "Martin;Jean,Luc" gives the family name
            // "Martin" and the given name "Jean Luc".
            std::vector<std::string_view> parts = splitRaw(property.value, ';');
            record_.familyName = joinedValues(parts[0]);
            record_.givenName = parts.size() > 1 ? joinedValues(parts[1]) : std::string();
        } else if (name == "NICKNAME") {
            if (record_.nickname.empty()) {
                for (const std::string& nick : splitUnescaped(property.value, ',')) {
                    if (!trimmed(nick).empty()) {
                        record_.nickname = std::string(trimmed(nick));
                        break;
                    }
                }
            }
        } else if (name == "EMAIL") {
            std::string mail = withoutScheme(
                std::string(trimmed(VCardReader::unescapeText(property.value))), "mailto:");
            if (!mail.empty()) {
                record_.emails.push_back(std::move(mail));
            }
        } else if (name == "TEL") {
            std::string phone = withoutScheme(
                std::string(trimmed(VCardReader::unescapeText(property.value))), "tel:");
            if (!phone.empty()) {
                record_.phones.push_back(std::move(phone));
            }
        } else if (name == "UID") {
            record_.uid = std::string(trimmed(VCardReader::unescapeText(property.value)));
        } else if (name == "PHOTO" && record_.photo.empty()) {
            // Reached while no photo is held, so a second PHOTO gets its chance when the first was
            // remote or malformed.
            switch (readPhoto(property, limits_.maximumPhotoBytes, record_.photo)) {
                case PhotoOutcome::OverCap:
                    refuse("a photo over " + std::to_string(limits_.maximumPhotoBytes) + " bytes");
                    break;
                case PhotoOutcome::Malformed:
                    // Decoding can fail after bytes were already written, when symbols follow the
                    // padding. The clear keeps half a photo out of the record and lets a later
                    // PHOTO be tried.
                    record_.photo.clear();
                    platform::log::info(kTag, where() + ": its photo does not decode, left out");
                    break;
                case PhotoOutcome::None:
                case PhotoOutcome::Read:
                    break;
            }
        }
    }

    const VCardLimits& limits_;
    std::string_view source_;
    std::size_t position_;
    std::size_t properties_ = 0;
    bool versionSeen_ = false;
    std::string refusal_;
    VCardRecord record_;
};

// The unfolded lines of a file, one at a time; a line over the cap is cut there and
// flagged.
class LineUnfolder {
  public:
    // Only a view of the bytes is kept. The cap applies to the unfolded line, without line ends
    // and fold characters.
    LineUnfolder(std::string_view bytes, std::size_t cap) : bytes_(bytes), cap_(cap) {}

    // False at the end of the bytes.
    bool next(std::string& line, bool& overCap) {
        line.clear();
        overCap = false;
        std::string_view physical;
        // Empty physical lines are passed over, so they never reach CardBuilder::add(), where they
        // would refuse the card as no property.
        do {
            if (!physicalLine(physical)) {
                return false;
            }
        } while (physical.empty());
        append(line, physical, overCap);
        // A following line that begins with a blank or a tab continues this one.
        while (at_ < bytes_.size() && (bytes_[at_] == ' ' || bytes_[at_] == '\t')) {
            physicalLine(physical);
            // Only the one fold character is removed: a line "NOTE:ab" followed by one that starts
            // with two blanks and "c" gives "NOTE:ab c". Continuations are consumed even when over
            // the cap, so the next call begins at a real line start.
            append(line, physical.substr(1), overCap);
        }
        return true;
    }

  private:
    bool physicalLine(std::string_view& line) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        std::size_t end = bytes_.find('\n', at_);
        if (end == std::string_view::npos) {
            end = bytes_.size();
        }
        line = bytes_.substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Without a final line break this leaves at_ one past the size, which is why the end is
        // tested with >= rather than equality.
        at_ = end + 1;
        return true;
    }

    void append(std::string& line, std::string_view piece, bool& overCap) const {
        if (overCap) {
            return;
        }
        // Tested before the piece is added, so `line` stays within the cap. A piece that does not
        // fit is left out whole, and so are those after it.
        if (line.size() + piece.size() > cap_) {
            overCap = true;
            return;
        }
        line += piece;
    }

    std::string_view bytes_;
    std::size_t cap_;
    std::size_t at_ = 0;
};

// Works on the raw line, before parseProperty(), and allows any case and blanks around both words,
// as in "begin : vcard".
bool isCardBoundary(std::string_view line, std::string_view keyword) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    return equalsIgnoringCase(trimmed(line.substr(0, colon)), keyword) &&
           equalsIgnoringCase(trimmed(line.substr(colon + 1)), "VCARD");
}

}  // namespace

std::string VCardReader::unescapeText(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] != '\\' || at + 1 == value.size()) {
            text.push_back(value[at]);
            continue;
        }
        // Both characters are consumed together, so an escaped backslash followed by n yields a
        // backslash and an n, not a line break. A lone backslash at the end was kept as it is
        // above.
        const char escaped = value[++at];
        text.push_back(escaped == 'n' || escaped == 'N' ? '\n' : escaped);
    }
    return text;
}

VCardReader::Result VCardReader::read(std::string_view bytes, std::string_view sourceName) const {
    Result result;
    // An oversized file gives an empty result with `skipped` at 0, since its cards were never
    // counted; only the log tells of it.
    if (bytes.size() > limits_.maximumFileBytes) {
        platform::log::warning(kTag, std::string(sourceName) + " is over " +
                                         std::to_string(limits_.maximumFileBytes) +
                                         " bytes; not read");
        return result;
    }
    // With the byte order mark left in place the first line would not match BEGIN, and the first
    // card would pass for text between cards.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    LineUnfolder lines(bytes, limits_.maximumLineBytes);
    std::optional<CardBuilder> card;
    std::size_t cardsBegun = 0;
    // Needs an open card. It ends in reset(), so lines up to the next BEGIN are ignored.
    const auto close = [&] {
        if (std::optional<VCardRecord> record = card->finish()) {
            result.cards.push_back(std::move(*record));
        } else {
            ++result.skipped;
        }
        card.reset();
    };
    std::string line;
    bool overCap = false;
    while (lines.next(line, overCap)) {
        // A line over the cap is incomplete, so it is not taken for a boundary; inside a card it
        // refuses that card, outside it is ignored.
        if (!overCap && isCardBoundary(line, "BEGIN")) {
            if (card) {
                // Only the outer card is lost: the inner one starts afresh below, and what remains
                // of the outer after the inner END counts as text between cards.
                card->refuse("a card begins inside it");
                close();
            }
            // Every BEGIN counts, including those of refused cards. Cards already read are
            // returned, and the whole unread rest adds just one to `skipped`.
            if (++cardsBegun > limits_.maximumCardsPerFile) {
                platform::log::warning(kTag, std::string(sourceName) + " holds more than " +
                                                 std::to_string(limits_.maximumCardsPerFile) +
                                                 " cards; the rest is not read");
                ++result.skipped;
                return result;
            }
            card.emplace(limits_, sourceName, cardsBegun);
            continue;
        }
        if (!card) {
            continue;  // text between cards
        }
        if (overCap) {
            card->refuse("a line over " + std::to_string(limits_.maximumLineBytes) + " bytes");
        } else if (isCardBoundary(line, "END")) {
            close();
        } else {
            card->add(line);
        }
    }
    // A card still open here never saw its END, for example in a truncated file, so it is skipped
    // rather than returned half filled.
    if (card) {
        card->refuse("the file ends inside it");
        close();
    }
    return result;
}

}  // namespace platform::addressbook
