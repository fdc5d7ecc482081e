#include "ViewController/Resources/ImageArtwork.h"

#include "ViewController/Theme/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace ombrel::tools {
namespace {

// An image of `ground` on which `draw` paints, smoothly and without outlines unless
// it sets a pen.
QImage drawn(int width, int height, const std::function<void(QPainter&)>& draw,
             const QColor& ground = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    draw(painter);
    return image;
}

// The mark of the status bar: a listener with three voices around it on a half circle.
void drawStatusBar(QPainter& painter) {
    painter.setBrush(ombrelDarkGreyColor());
    painter.drawEllipse(QPointF(11, 16), 3.5, 3.5);
    const QPointF centre(11, 16);
    for (double degrees : {160.0, 90.0, 20.0}) {
        double angle = degrees * std::numbers::pi / 180;
        QPointF voice = centre + QPointF(std::cos(angle) * 9, -std::sin(angle) * 9);
        painter.drawEllipse(voice, 2.2, 2.2);
    }
    QPen arc(ombrelDarkGreyColor(), 1.2);
    painter.setPen(arc);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(3.5, 8.5, 15, 15), 10 * 16, 160 * 16);
}

// Seven dots on a circle; the lit one moves on by one per frame, with a fading trail.
void drawWaitFrame(QPainter& painter, int frame) {
    constexpr int kDots = 7;
    const QPointF centre(32, 25);
    for (int dot = 0; dot < kDots; ++dot) {
        double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * dot / kDots;
        QPointF position = centre + QPointF(std::cos(angle) * 15, -std::sin(angle) * 15);
        int behind = (frame - dot + kDots) % kDots;  // 0: the lit dot
        QColor colour = ombrelLightGreyColor();
        if (behind < 3) {
            colour = ombrelGreenColor();
            colour.setAlphaF(1.0f - 0.3f * static_cast<float>(behind));
        }
        painter.setBrush(colour);
        painter.drawEllipse(position, behind == 0 ? 4.5 : 3.5, behind == 0 ? 4.5 : 3.5);
    }
}

QImage drawTriangle(const QPolygonF& triangle) {
    return drawn(13, 13, [&](QPainter& painter) {
        painter.setBrush(ombrelDarkGreyColor());
        painter.drawPolygon(triangle);
    });
}

// A head and shoulders in white on light grey.
void drawDefaultAvatar(QPainter& painter) {
    painter.setBrush(ombrelWhiteColor());
    painter.drawEllipse(QPointF(64, 50), 24, 26);
    QPainterPath shoulders;
    shoulders.moveTo(16, 128);
    shoulders.cubicTo(16, 96, 36, 82, 64, 82);
    shoulders.cubicTo(92, 82, 112, 96, 112, 128);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
}

// The badge over an editable avatar: a white disc with a downward chevron.
void drawImageViewDropdown(QPainter& painter) {
    QColor disc = ombrelWhiteColor();
    disc.setAlphaF(0.9f);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(1, 1, 18, 18));
    QPen chevron(ombrelDarkGreyColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(chevron);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(6, 8), QPointF(10, 12.5), QPointF(14, 8)}));
}

// A token's remove button: a white cross on a faint disc, over the token's dark grey.
void drawDeleteContactPicker(QPainter& painter) {
    QColor disc = ombrelWhiteColor();
    disc.setAlphaF(0.25f);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(2, 2, 14, 14));
    QPen cross(ombrelWhiteColor(), 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(cross);
    painter.drawLine(QPointF(6.5, 6.5), QPointF(11.5, 11.5));
    painter.drawLine(QPointF(11.5, 6.5), QPointF(6.5, 11.5));
}

}  // namespace

std::vector<ImageArtwork> imageArtworks() {
    std::vector<ImageArtwork> images;
    images.push_back({"statusBar", "statusBar.png", [] { return drawn(22, 22, drawStatusBar); }});
    // The mark at twice the size, at the top of a popup without a title.
    images.push_back({"MyPopupOver_image", "MyPopupOver_image.png", [] {
                          return drawn(44, 44, [](QPainter& p) {
                              p.scale(2, 2);
                              drawStatusBar(p);
                          });
                      }});
    for (int frame = 0; frame < 7; ++frame) {
        images.push_back(
            {QString("wait4[%1].png").arg(frame + 1), QString("wait4_%1.png").arg(frame + 1),
             [frame] { return drawn(64, 50, [frame](QPainter& p) { drawWaitFrame(p, frame); }); }});
    }
    images.push_back({"disclosure_close", "disclosure_close.png", [] {
                          return drawTriangle(
                              QPolygonF({QPointF(4, 2.5), QPointF(10.5, 6.5), QPointF(4, 10.5)}));
                      }});
    images.push_back({"disclosure_open", "disclosure_open.png", [] {
                          return drawTriangle(
                              QPolygonF({QPointF(2.5, 4), QPointF(10.5, 4), QPointF(6.5, 10.5)}));
                      }});
    images.push_back({"defaultavatar.png", "defaultavatar.png", [] {
                          return drawn(128, 128, drawDefaultAvatar, ombrelVeryLightGreyColor());
                      }});
    images.push_back({"imageview_dropdown.png", "imageview_dropdown.png",
                      [] { return drawn(20, 20, drawImageViewDropdown); }});
    images.push_back({"deleteContactPicker", "deleteContactPicker.png",
                      [] { return drawn(18, 18, drawDeleteContactPicker); }});
    return images;
}

}  // namespace ombrel::tools
