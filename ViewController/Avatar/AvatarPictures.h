#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <string>

class ShortProfile;

// What the avatar views show besides a downloaded photo, and how a photo's bytes
// become an image. Main thread (fonts and drawing).
namespace ombrel::ui::avatar {

// The upper-case first letters of the first and the last name; a missing name adds
// nothing.
QString initialsOfNames(const QString& firstName, const QString& lastName);
QString initialsOfProfile(const ShortProfile& profile);
// The upper-case first letters of the first two words of a nick name (split at
// spaces and tabs), or the first one's followed by a space; empty for a nick name
// without a word.
QString initialsOfNickName(const QString& nickName);

// The 136 × 136 image of the text: white "Lato" 75 on light grey, centred across
// after measuring it `measuringWidth` wide, its bottom 23 above the image's.
QImage drawText(const QString& text, double measuringWidth);

// The image in bytes that came from the server or from a file: read by Qt's image
// reader within its allocation limit, and only when the header announces no more
// than the avatar's pixel cap and the bytes stay under its size cap. None for
// anything else, so that a bad image changes nothing.
std::optional<QImage> imageFromBytes(const std::string& bytes);

// The picture of a chosen file, cropped to the centred square of its shorter side;
// none when the file holds no readable image.
std::optional<QImage> squarePictureFromFile(const QString& path);

}  // namespace ombrel::ui::avatar
