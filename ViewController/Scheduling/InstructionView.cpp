/*
 * Covers a view with a veil that carries content and a button, and holds the view's blur and
 * disabled controls for as long as it stands. The constructor builds the veil, takes the blur and
 * fades in; setContentView() may then lend it a widget. close() gives the blur and the controls
 * back at once and deletes the object after the fade, while the destructor gives back whatever is
 * still held. `holdsBlur_` keeps that from happening twice.
 */
#include "ViewController/Scheduling/InstructionView.h"

#include "ViewController/Controls/CoveringOverlay.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Layout/DisableSubsAdditions.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/ThemeColors.h"
#include "ui_InstructionView.h"

#include <QPainter>
#include <QPushButton>

// The overlay's own view: it lies over the covered view in that view's parent, so that
// it is not drawn into the covered view's blur, and paints the white veil.
class InstructionView::Veil final : public CoveringOverlay {
  public:
    Veil(QWidget& parent, QWidget& covered) : CoveringOverlay(parent, covered) {}

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        QColor veil = ombrelWhiteColor();
        veil.setAlphaF(static_cast<float>(kVeilAlpha));
        painter.fillRect(rect(), veil);
    }
};

// The object is a child of the covered view, but its veil is a child of that view's parent, so
// either can be destroyed before the other. That is why both are held in QPointers and checked
// before use.
InstructionView::InstructionView(QWidget& superview)
    : QObject(&superview), ui_(std::make_unique<Ui::InstructionView>()), superview_(&superview) {
    QWidget* parent = superview.parentWidget() != nullptr ? superview.parentWidget() : &superview;
    veil_ = new Veil(*parent, superview);
    ui_->setupUi(veil_);
    viewDidLoad();

    const auto fade = ombrel::ui::UiSettings::current().instructionFade;
    ombrel::ui::holdBlur(superview, kBlurRadius, fade);
    holdsBlur_ = true;
    disableSubViews(superview);
    veil_->show();
    ombrel::ui::fadeView(*veil_, 1, fade);
    connect(ui_->button, &QPushButton::clicked, this, &InstructionView::close);
}

InstructionView::~InstructionView() {
    if (holdsBlur_ && superview_) {
        // Replaced by another overlay at once: the blur stays for that one.
        ombrel::ui::dropBlurHold(*superview_, kBlurRadius);
        enableSubViews(*superview_);
    }
    // A borrowed widget goes back, hidden, to its former parent before the veil is deleted; as the
    // veil's descendant it would be deleted too.
    if (content_ && contentOrigin_) {
        content_->hide();
        content_->setParent(contentOrigin_);
    }
    if (veil_) {
        veil_->hide();
        veil_->deleteLater();
    }
}

// Starts the veil fully transparent, which has to happen before the constructor shows it and fades
// it to 1.
void InstructionView::viewDidLoad() {
    ombrel::ui::setViewAlpha(*veil_, 0);
    ui_->containerView->changeColor(Qt::transparent);
    ui_->horizontalLine->changeColor(ombrelVeryLightGreyColor());
    ui_->button->select();
}

void InstructionView::setContentView(QWidget* view) {
    if (view == nullptr || !veil_) {
        return;
    }
    // Only a view that had a parent is remembered and handed back; one without a parent stays in
    // the container and goes with the veil.
    if (view->parentWidget() != nullptr) {
        content_ = view;
        contentOrigin_ = view->parentWidget();
    }
    NSUITools::addConstraint(LayoutAttribute::Width, view, static_cast<float>(view->width()));
    NSUITools::addConstraint(LayoutAttribute::Height, view, static_cast<float>(view->height()));
    view->setParent(ui_->containerView);
    // setParent() hides a widget, so it has to be shown again.
    view->show();
    NSUITools::autoCenterView(view, ui_->containerView);
}

// Further clicks during the fade do nothing, as `closing_` is already set.
void InstructionView::close() {
    if (closing_) {
        return;
    }
    closing_ = true;
    const auto fade = ombrel::ui::UiSettings::current().instructionFade;
    if (superview_ && holdsBlur_) {
        holdsBlur_ = false;
        ombrel::ui::releaseBlur(*superview_, kBlurRadius, fade);
        enableSubViews(*superview_);
    }
    // With the veil gone there is nothing to fade, so the object goes directly.
    if (!veil_) {
        deleteLater();
        return;
    }
    ombrel::ui::fadeView(*veil_, 0, fade, [this] { deleteLater(); });
}

QWidget* InstructionView::view() const {
    return veil_;
}
// The widgets behind `ui_` are the veil's children and die with it, so this and the getters below
// return null once it is gone.
NSViewColor* InstructionView::containerView() const {
    return veil_ ? ui_->containerView : nullptr;
}
NSViewLine* InstructionView::horizontalLine() const {
    return veil_ ? ui_->horizontalLine : nullptr;
}
NSButtonColor* InstructionView::button() const {
    return veil_ ? ui_->button : nullptr;
}
