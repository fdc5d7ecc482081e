/*
 * Shows a short text over a host widget for a limited time and then removes itself. The
 * constructor builds the view fully transparent, blurs the host and starts the chain: the end of
 * the fade-in starts the wait, the end of the wait calls close, and the end of the fade-out
 * deletes the HUD. The fades belong to the HUD object and reach the view through a guarded
 * pointer, so the chain runs to its end even when the view was taken away early. HUDs over the
 * same host share one blur through a property on that host.
 */
#include "ViewController/Popups/MyProgressHUD.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ui_MyProgressHUD.h"

#include <QLabel>
#include <QPalette>
#include <QVariant>

namespace {

const QString kBlurPath = QStringLiteral("filters.blur.inputRadius");

// The HUDs over one host share a single hold of its blur: a HUD that replaces another
// rides on the hold already there, and whichever closes first lets it go.
constexpr char kHudHoldsBlur[] = "ombrel.hudHoldsBlur";

}  // namespace

MyProgressHUD::MyProgressHUD(QWidget& host, const QString& text)
    : QObject(&host), ui_(std::make_unique<Ui::MyProgressHUD>()) {
    // The label exists only once the form is loaded, and addToSuperview starts the fade at once,
    // so the text is set between the two.
    initWithNibName();
    ui_->titleText->setText(text);
    addToSuperview(host);
}

MyProgressHUD::~MyProgressHUD() {
    removeView();
}

void MyProgressHUD::initWithNibName() {
    auto* root = new NSViewColor();
    ui_->setupUi(root);
    root_.adopt(root);
    // Pins the size the form gave the root, so a long text does not widen it.
    root->setFixedSize(root->size());
    // Transparent before standOver shows it, so nothing flashes ahead of the fade-in.
    ombrel::ui::setViewAlpha(*root, 0);
    root->changeColor(QColor::fromRgbF(0, 0, 0, 0.8F));
    root->setCornerRadius(10);
    QPalette palette = ui_->titleText->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    ui_->titleText->setPalette(palette);
    ui_->titleText->setFont(Theme::defaultFontOfSize(14));
}

void MyProgressHUD::addToSuperview(QWidget& host) {
    host_ = &host;
    // An unset property reads as false, so the first HUD over a host takes the hold.
    if (!host.property(kHudHoldsBlur).toBool()) {
        host.setProperty(kHudHoldsBlur, true);
        ombrel::ui::holdBlur(host, kHostBlurRadius, ombrel::ui::UiSettings::current().hudFade);
    }
    // Set also when another HUD took the hold, so that this one may release it. With A and then B
    // over one host, A's close releases the blur and clears the property; B's close then finds it
    // false and releases nothing.
    holdsBlur_ = true;
    root_.standOver(host);
    root_.centre();
    const ombrel::ui::UiSettings& settings = ombrel::ui::UiSettings::current();
    QPointer<QWidget> root(root_.get());
    ombrel::ui::animations::animate(
        this, "alphaValue", 0, 1, settings.hudFade,
        [root](double alpha) {
            if (root) {
                ombrel::ui::setViewAlpha(*root, alpha);
            }
        },
        [this, display = settings.hudDisplay] {
            ombrel::ui::animations::after(this, display, [this] { close(); });
        });
}

void MyProgressHUD::close() {
    if (holdsBlur_ && host_) {
        holdsBlur_ = false;
        if (host_->property(kHudHoldsBlur).toBool()) {
            host_->setProperty(kHudHoldsBlur, false);
            ombrel::ui::releaseBlur(*host_, kHostBlurRadius,
                                    ombrel::ui::UiSettings::current().hudFade);
        }
    }
    // Starts from the present alpha, so a close during the fade-in does not jump. Without a view
    // it runs from 0 to 0, just to reach the final step.
    const double from = root_ ? ombrel::ui::viewAlpha(*root_) : 0;
    QPointer<QWidget> root(root_.get());
    ombrel::ui::animations::animate(
        this, "alphaValue", from, 0, ombrel::ui::UiSettings::current().hudFade,
        [root](double alpha) {
            if (root) {
                ombrel::ui::setViewAlpha(*root, alpha);
            }
        },
        [this] {
            removeView();
            deleteLater();
        });
}

void MyProgressHUD::animateWithPath(const QString& keyPath, float from, float to) {
    if (keyPath != kBlurPath || !host_) {
        return;
    }
    ombrel::ui::animateBlur(*host_, from, to, ombrel::ui::UiSettings::current().hudFade);
}

void MyProgressHUD::removeView() {
    root_.takeAway();
}

QWidget* MyProgressHUD::view() const {
    return root_.get();
}

QWidget* MyProgressHUD::superview() const {
    return host_;
}

QLabel* MyProgressHUD::titleText() const {
    // The label is deleted with the root while ui_ still holds its address, so the root is checked
    // first.
    return root_ ? ui_->titleText : nullptr;
}
