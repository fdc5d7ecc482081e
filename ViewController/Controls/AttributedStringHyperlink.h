#pragma once

#include <QString>
#include <QUrl>

// The link text of the chat bubbles, as rich text: the whole text in "Lato" 13 and the
// default text colour, the range (UTF-16 units, cut to the text) a blue, underlined
// link to the URL's absolute text. The text is outside input: every part of it is
// escaped, so only the given range becomes a link and nothing else turns into markup.
namespace ombrel::ui {

struct TextRange {
    int location = 0;
    int length = 0;
};

QString hyperlinkFromString(const QString& text, TextRange range, const QUrl& url);

}  // namespace ombrel::ui
