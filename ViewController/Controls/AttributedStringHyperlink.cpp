/*
 * Cuts a plain text into the parts before, inside and after the link and escapes each part on its
 * own, so the positions count characters of the raw text, not of its longer escaped form.
 */
#include "ViewController/Controls/AttributedStringHyperlink.h"

#include "ViewController/Theme/ThemeColors.h"

#include <algorithm>

namespace ombrel::ui {

QString hyperlinkFromString(const QString& text, TextRange range, const QUrl& url) {
    const auto size = static_cast<int>(text.size());
    // Start is clamped first so that the bounds for end stay in order. In a text of 10, location 8
    // with length 5 links 8 to 10.
    const int start = std::clamp(range.location, 0, size);
    const int end = std::clamp(start + std::max(range.length, 0), start, size);
    const QString colour = ombrelDefaultTextColor().name(QColor::HexRgb);
    return QStringLiteral(
               "<span style=\"font-family:'Lato'; font-size:13px; color:%1; "
               "white-space:pre-wrap;\">%2<a href=\"%3\" style=\"color:#0000ff; "
               "text-decoration:underline;\">%4</a>%5</span>")
        .arg(colour, text.left(start).toHtmlEscaped(),
             url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
             text.mid(start, end - start).toHtmlEscaped(), text.mid(end).toHtmlEscaped());
}

}  // namespace ombrel::ui
