/*
 * Makes the pictures that avatar views show: letters or a number drawn on a plain square, and
 * photos decoded from memory or from a file. Both photo paths go through readImage, which checks
 * the byte count, then the announced dimensions, and only then decodes; each failure comes back as
 * none. The drawing path measures the text first and places it by the result.
 */
#include "ViewController/Avatar/AvatarPictures.h"

#include "ViewController/Geometry/AvatarGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/ShortProfile.h"
#include "core/services/AvatarImageSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ombrel::ui::avatar {
namespace {

namespace geometry = ombrel::ui::geometry;

QString firstLetterUpper(const QString& text) {
    return text.isEmpty() ? QString() : text.left(1).toUpper();
}

std::optional<QImage> readImage(QIODevice& device, qint64 byteCount) {
    static const AvatarImageSettings limits;
    // The sign is tested first, since a negative count would turn into a huge number in the
    // unsigned comparison. Empty input stops here too.
    if (byteCount <= 0 || static_cast<std::uint64_t>(byteCount) > limits.maximumImageBytes) {
        return std::nullopt;
    }
    QImageReader reader(&device);
    // The allocation limit is Qt's own guard; the header check below is ours, made
    // before a pixel is decoded.
    if (QImageReader::allocationLimit() <= 0) {
        // The limit holds for the whole process and counts megabytes; it is set only when none is
        // in force, as 0 switches it off.
        QImageReader::setAllocationLimit(256);
    }
    const QSize announced = reader.size();
    // The product is taken in 64 bits: 50000 × 50000 is 2.5 billion, too much for an int. A format
    // that announces no size passes on to the decoder, under the allocation limit.
    if (announced.isValid() && static_cast<std::uint64_t>(announced.width()) *
                                       static_cast<std::uint64_t>(announced.height()) >
                                   limits.maximumPixels) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    return image;
}

}  // namespace

QString initialsOfNames(const QString& firstName, const QString& lastName) {
    return firstLetterUpper(firstName) + firstLetterUpper(lastName);
}

QString initialsOfProfile(const ShortProfile& profile) {
    return initialsOfNames(QString::fromStdString(profile.firstName()),
                           QString::fromStdString(profile.lastName()));
}

QString initialsOfNickName(const QString& nickName) {
    static const QRegularExpression whitespace(QStringLiteral("[ \\t]+"));
    // Empty parts are skipped, so leading or doubled blanks yield no empty word: " ada  king
    // lovelace" gives "AK", "ada" gives "A " and blanks alone give nothing.
    const QStringList words = nickName.split(whitespace, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return QString();
    }
    if (words.size() == 1) {
        return firstLetterUpper(words[0]) + QStringLiteral(" ");
    }
    return firstLetterUpper(words[0]) + firstLetterUpper(words[1]);
}

QImage drawText(const QString& text, double measuringWidth) {
    const int side = static_cast<int>(geometry::kInitialsImageSide);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill must come before any drawing.
    image.fill(ombrelLightGreyColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFont font = Theme::familyFontOfSize(75);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    // Only the width wraps the text here, the height being far larger than the image. The flags
    // must match those of the drawing below, or measured and drawn lines could differ.
    const QRectF bounding = metrics.boundingRect(QRectF(0, 0, measuringWidth, 10000),
                                                 Qt::AlignHCenter | Qt::TextWordWrap, text);
    const geometry::Rect place = geometry::initialsTextFrame(bounding.width(), bounding.height());
    painter.drawText(toQt(geometry::flipped(place, side)), Qt::AlignHCenter | Qt::TextWordWrap,
                     text);
    return image;
}

std::optional<QImage> imageFromBytes(const std::string& bytes) {
    // The array refers to the caller's bytes without copying them, which holds because decoding
    // ends before this function returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return readImage(buffer, buffer.size());
}

std::optional<QImage> squarePictureFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    std::optional<QImage> picture = readImage(file, file.size());
    if (!picture) {
        return std::nullopt;
    }
    const int side = std::min(picture->width(), picture->height());
    // Integer halves centre the square: a 301 × 200 picture is cut from x = 50, y = 0 with side
    // 200.
    return picture->copy((picture->width() - side) / 2, (picture->height() - side) / 2, side, side);
}

}  // namespace ombrel::ui::avatar
