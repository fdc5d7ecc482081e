#include "ViewController/Shell/ViewEffects.h"

#include "ViewController/Shell/Animations.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ombrel::ui {
namespace {

const QString kAlphaAnimation = QStringLiteral("alphaValue");
const QString kBlurAnimation = QStringLiteral("filters.blur.inputRadius");
const char* const kBlurHolders = "ombrelBlurHolders";
constexpr double kQtRadiusPerFilterRadius = 2;

// Qt's blur makes the view's picture and blurs it at every paint that reaches the
// view, also of a part of it: a spinner turning in a popup over the view repaints the
// part beneath it at each frame, and each frame rendered and blurred the whole view
// again. While the blurred picture is kept, it is made again only for a new radius,
// size or pixel ratio.
class KeptBlurEffect final : public QGraphicsBlurEffect {
  public:
    using QGraphicsBlurEffect::QGraphicsBlurEffect;

    void setKeeping(bool keeping) {
        if (keeping_ != keeping) {
            keeping_ = keeping;
            kept_ = QPixmap();
            update();
        }
    }

  protected:
    void draw(QPainter* painter) override {
        if (!keeping_ || blurRadius() < 1) {
            kept_ = QPixmap();
            QGraphicsBlurEffect::draw(painter);
            return;
        }
        const QRect bounds = boundingRect().toAlignedRect();
        const qreal ratio = painter->device()->devicePixelRatio();
        if (kept_.isNull() || keptRadius_ != blurRadius() || keptBounds_ != bounds ||
            kept_.devicePixelRatio() != ratio) {
            QPixmap picture(bounds.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            {
                // Qt's own blur, drawn once into the picture instead of onto the window.
                QPainter offscreen(&picture);
                offscreen.translate(-bounds.topLeft());
                QGraphicsBlurEffect::draw(&offscreen);
            }
            kept_ = picture;
            keptRadius_ = blurRadius();
            keptBounds_ = bounds;
        }
        painter->drawPixmap(bounds.topLeft(), kept_);
    }

  private:
    bool keeping_ = false;
    QPixmap kept_;
    qreal keptRadius_ = 0;
    QRect keptBounds_;
};

}  // namespace

double viewAlpha(const QWidget& view) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
    return effect == nullptr ? 1.0 : effect->opacity();
}

void setViewAlpha(QWidget& view, double alpha) {
    // At full alpha the view draws directly, without an offscreen pass.
    if (alpha >= 1.0) {
        if (qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect()) != nullptr) {
            view.setGraphicsEffect(nullptr);
        }
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(&view);
        view.setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void fadeView(QWidget& view, double to, std::chrono::milliseconds duration,
              std::function<void()> done) {
    QPointer<QWidget> target(&view);
    animations::animate(
        &view, kAlphaAnimation, viewAlpha(view), to, duration,
        [target](double alpha) {
            if (target) {
                setViewAlpha(*target, alpha);
            }
        },
        std::move(done));
}

void installBlur(QWidget& view, double radius) {
    auto* blur = new KeptBlurEffect(&view);
    blur->setObjectName(QStringLiteral("blur"));
    blur->setBlurRadius(radius * kQtRadiusPerFilterRadius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    view.setGraphicsEffect(blur);
}

QGraphicsBlurEffect* blurOf(const QWidget& view) {
    return qobject_cast<QGraphicsBlurEffect*>(view.graphicsEffect());
}

double blurRadius(const QWidget& view) {
    QGraphicsBlurEffect* blur = blurOf(view);
    return blur == nullptr ? 0.0 : blur->blurRadius() / kQtRadiusPerFilterRadius;
}

void keepBlurredPicture(QWidget& view, bool keep) {
    if (auto* blur = dynamic_cast<KeptBlurEffect*>(view.graphicsEffect())) {
        blur->setKeeping(keep);
    }
}

void animateBlur(QWidget& view, double from, double to, std::chrono::milliseconds duration) {
    QPointer<QGraphicsBlurEffect> blur(blurOf(view));
    if (!blur) {
        return;
    }
    animations::animate(&view, kBlurAnimation, from, to, duration, [blur](double radius) {
        if (blur) {
            blur->setBlurRadius(radius * kQtRadiusPerFilterRadius);
        }
    });
}

namespace {

// The radii of the holders of a view's blur, in the order they came.
QVariantList heldRadii(const QWidget& view) {
    return view.property(kBlurHolders).toList();
}

double strongestHold(const QVariantList& radii) {
    double strongest = 0;
    for (const QVariant& radius : radii) {
        strongest = std::max(strongest, radius.toDouble());
    }
    return strongest;
}

// Lets go of one hold of `radius`; false when there was none.
bool letGo(QWidget& view, double radius) {
    QVariantList radii = heldRadii(view);
    for (auto held = radii.begin(); held != radii.end(); ++held) {
        if (held->toDouble() == radius) {
            radii.erase(held);
            view.setProperty(kBlurHolders, radii);
            return true;
        }
    }
    return false;
}

}  // namespace

int blurHolders(const QWidget& view) {
    return static_cast<int>(heldRadii(view).size());
}

void holdBlur(QWidget& view, double radius, std::chrono::milliseconds duration) {
    QVariantList radii = heldRadii(view);
    radii.append(radius);
    view.setProperty(kBlurHolders, radii);
    animateBlur(view, blurRadius(view), strongestHold(radii), duration);
}

void releaseBlur(QWidget& view, double radius, std::chrono::milliseconds duration) {
    if (letGo(view, radius)) {
        animateBlur(view, blurRadius(view), strongestHold(heldRadii(view)), duration);
    }
}

void dropBlurHold(QWidget& view, double radius) {
    letGo(view, radius);
}

}  // namespace ombrel::ui
