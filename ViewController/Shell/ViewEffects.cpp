#include "ViewController/Shell/ViewEffects.h"

#include "ViewController/Shell/Animations.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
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
    auto* blur = new QGraphicsBlurEffect(&view);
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

int blurHolders(const QWidget& view) {
    return view.property(kBlurHolders).toInt();
}

void holdBlur(QWidget& view, double radius, std::chrono::milliseconds duration) {
    view.setProperty(kBlurHolders, blurHolders(view) + 1);
    animateBlur(view, blurRadius(view), radius, duration);
}

void releaseBlur(QWidget& view, std::chrono::milliseconds duration) {
    const int holders = blurHolders(view);
    if (holders <= 0) {
        return;
    }
    view.setProperty(kBlurHolders, holders - 1);
    if (holders == 1) {
        animateBlur(view, blurRadius(view), 0, duration);
    }
}

void dropBlurHold(QWidget& view) {
    view.setProperty(kBlurHolders, std::max(0, blurHolders(view) - 1));
}

}  // namespace ombrel::ui
