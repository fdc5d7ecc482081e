#include "ViewController/Resources/ImageArtwork.h"

#include "ViewController/Theme/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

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

// The presence marks of the own profile: a disc in the presence's colour with the
// sign of that presence in white, drawn `size` across.
enum class PresenceMark { Available, Away, Busy, AppearOffline, LoggedOut };

void drawPresence(QPainter& painter, PresenceMark mark, double size) {
    const double centre = size / 2;
    const double radius = size / 2 - 1;
    QColor fill;
    switch (mark) {
        case PresenceMark::Available:
            fill = ombrelGreenColor();
            break;
        case PresenceMark::Away:
            fill = ombrelOrangeColor();
            break;
        case PresenceMark::Busy:
            fill = ombrelRedColor();
            break;
        case PresenceMark::AppearOffline:
        case PresenceMark::LoggedOut:
            fill = ombrelMediumGreyColor();
            break;
    }
    if (mark == PresenceMark::AppearOffline) {
        // A ring: seen by nobody.
        painter.setPen(QPen(fill, std::max(1.5, size / 8)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(centre, centre), radius - size / 16, radius - size / 16);
        return;
    }
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(centre, centre), radius, radius);
    QPen sign(ombrelWhiteColor(), std::max(1.2, size / 9), Qt::SolidLine, Qt::RoundCap,
              Qt::RoundJoin);
    painter.setPen(sign);
    painter.setBrush(Qt::NoBrush);
    const double arm = radius * 0.5;
    switch (mark) {
        case PresenceMark::Available:
            painter.drawPolyline(QPolygonF({QPointF(centre - arm, centre),
                                            QPointF(centre - arm * 0.2, centre + arm * 0.7),
                                            QPointF(centre + arm, centre - arm * 0.6)}));
            break;
        case PresenceMark::Away:
            // The hands of a clock.
            painter.drawPolyline(QPolygonF({QPointF(centre, centre - arm), QPointF(centre, centre),
                                            QPointF(centre + arm * 0.8, centre + arm * 0.4)}));
            break;
        case PresenceMark::Busy:
            painter.drawLine(QPointF(centre - arm, centre), QPointF(centre + arm, centre));
            break;
        case PresenceMark::LoggedOut:
            // The power sign.
            painter.drawArc(QRectF(centre - arm, centre - arm, 2 * arm, 2 * arm), 120 * 16,
                            300 * 16);
            painter.drawLine(QPointF(centre, centre - arm * 1.2), QPointF(centre, centre));
            break;
        case PresenceMark::AppearOffline:
            break;
    }
}

// An arrow leaving a door: the quit row of the presence picker.
void drawQuit(QPainter& painter, double size) {
    QPen pen(ombrelDarkGreyColor(), std::max(1.2, size / 10), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double s = size;
    painter.drawPolyline(QPolygonF({QPointF(s * 0.55, s * 0.15), QPointF(s * 0.15, s * 0.15),
                                    QPointF(s * 0.15, s * 0.85), QPointF(s * 0.55, s * 0.85)}));
    painter.drawLine(QPointF(s * 0.4, s * 0.5), QPointF(s * 0.9, s * 0.5));
    painter.drawPolyline(QPolygonF(
        {QPointF(s * 0.72, s * 0.32), QPointF(s * 0.9, s * 0.5), QPointF(s * 0.72, s * 0.68)}));
}

// The icons of the home screen's bars and header, 20 across: grey, or green under the
// pointer (the "_hover" twins).
enum class BarIcon {
    StartCall,
    AddContact,
    ScheduleCall,
    AddGroup,
    Filter,
    Chat,
    Settings,
    Help,
    Feedback
};

void drawBarIcon(QPainter& painter, BarIcon icon, const QColor& colour) {
    QPen pen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
        case BarIcon::StartCall: {
            // A handset.
            QPainterPath handset;
            handset.moveTo(5, 3);
            handset.lineTo(8, 3);
            handset.lineTo(9, 7);
            handset.lineTo(7, 8.5);
            handset.cubicTo(8, 11, 9, 12, 11.5, 13);
            handset.lineTo(13, 11);
            handset.lineTo(17, 12);
            handset.lineTo(17, 15);
            handset.cubicTo(10, 16, 4, 10, 5, 3);
            painter.drawPath(handset);
            break;
        }
        case BarIcon::AddContact:
        case BarIcon::AddGroup: {
            painter.drawEllipse(QPointF(8, 6.5), 3, 3);
            painter.drawArc(QRectF(2.5, 11, 11, 10), 0, 180 * 16);
            if (icon == BarIcon::AddGroup) {
                painter.drawEllipse(QPointF(13, 5.5), 2.4, 2.4);
                painter.drawArc(QRectF(10, 9.5, 7, 7), 20 * 16, 140 * 16);
            } else {
                painter.drawLine(QPointF(15.5, 4), QPointF(15.5, 10));
                painter.drawLine(QPointF(12.5, 7), QPointF(18.5, 7));
            }
            break;
        }
        case BarIcon::ScheduleCall:
            painter.drawRoundedRect(QRectF(3, 4.5, 14, 12.5), 1.5, 1.5);
            painter.drawLine(QPointF(3, 8.5), QPointF(17, 8.5));
            painter.drawLine(QPointF(7, 2.5), QPointF(7, 5.5));
            painter.drawLine(QPointF(13, 2.5), QPointF(13, 5.5));
            painter.drawPoint(QPointF(7, 12));
            painter.drawPoint(QPointF(10, 12));
            painter.drawPoint(QPointF(13, 12));
            break;
        case BarIcon::Filter:
            painter.drawPolygon(
                QPolygonF({QPointF(3, 4), QPointF(17, 4), QPointF(11.5, 10.5), QPointF(11.5, 16),
                           QPointF(8.5, 14.5), QPointF(8.5, 10.5)}));
            break;
        case BarIcon::Chat: {
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(2.5, 3.5, 15, 10), 3, 3);
            painter.drawPath(bubble);
            painter.drawPolyline(
                QPolygonF({QPointF(6, 13.5), QPointF(5.5, 17), QPointF(9.5, 13.5)}));
            break;
        }
        case BarIcon::Settings: {
            // A gear: eight teeth around a ring.
            for (int tooth = 0; tooth < 8; ++tooth) {
                const double angle = tooth * std::numbers::pi / 4;
                painter.drawLine(QPointF(10 + 5 * std::cos(angle), 10 + 5 * std::sin(angle)),
                                 QPointF(10 + 7.5 * std::cos(angle), 10 + 7.5 * std::sin(angle)));
            }
            painter.drawEllipse(QPointF(10, 10), 5, 5);
            painter.drawEllipse(QPointF(10, 10), 2, 2);
            break;
        }
        case BarIcon::Help:
            painter.drawEllipse(QPointF(10, 10), 7.5, 7.5);
            painter.drawArc(QRectF(7.5, 5, 5, 5), -60 * 16, 240 * 16);
            painter.drawLine(QPointF(11, 9.5), QPointF(10, 11.5));
            painter.drawPoint(QPointF(10, 14.5));
            break;
        case BarIcon::Feedback:
            painter.drawRoundedRect(QRectF(2.5, 4, 15, 11), 2, 2);
            painter.drawPolyline(QPolygonF({QPointF(3, 5), QPointF(10, 10.5), QPointF(17, 5)}));
            break;
    }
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
    const std::pair<PresenceMark, const char*> presences[] = {
        {PresenceMark::Available, "statusOnlineProfile"},
        {PresenceMark::Away, "statusAwayProfile"},
        {PresenceMark::Busy, "statusBusyProfile"},
        {PresenceMark::AppearOffline, "statusOfflineProfile"},
        {PresenceMark::LoggedOut, "statusLogoutProfile"},
    };
    for (const auto& [mark, stem] : presences) {
        const QString name = QString::fromLatin1(stem);
        images.push_back({name + ".png", name + ".png", [mark = mark] {
                              return drawn(14, 14,
                                           [mark](QPainter& p) { drawPresence(p, mark, 14); });
                          }});
        images.push_back({name + "_big.png", name + "_big.png", [mark = mark] {
                              return drawn(20, 20,
                                           [mark](QPainter& p) { drawPresence(p, mark, 20); });
                          }});
    }
    images.push_back({"Quit.png", "Quit.png",
                      [] { return drawn(14, 14, [](QPainter& p) { drawQuit(p, 14); }); }});
    const std::pair<BarIcon, const char*> icons[] = {
        {BarIcon::StartCall, "startcall"},
        {BarIcon::AddContact, "addContact"},
        {BarIcon::ScheduleCall, "schedulecall"},
        {BarIcon::AddGroup, "addGroup"},
        {BarIcon::Filter, "filter"},
        {BarIcon::Chat, "chat"},
        {BarIcon::Settings, "settings"},
        {BarIcon::Help, "help"},
        {BarIcon::Feedback, "feedback"},
    };
    for (const auto& [icon, stem] : icons) {
        const QString name = QString::fromLatin1(stem);
        images.push_back({name, name + ".png", [icon = icon] {
                              return drawn(20, 20, [icon](QPainter& p) {
                                  drawBarIcon(p, icon, ombrelMediumGreyColor());
                              });
                          }});
        images.push_back({name + "_hover", name + "_hover.png", [icon = icon] {
                              return drawn(20, 20, [icon](QPainter& p) {
                                  drawBarIcon(p, icon, ombrelGreenColor());
                              });
                          }});
    }
    images.push_back({"deleteContactPicker", "deleteContactPicker.png",
                      [] { return drawn(18, 18, drawDeleteContactPicker); }});
    return images;
}

}  // namespace ombrel::tools
