/*
 * Draws a push button by hand from kept state: a title colour, a fill, a font and a border,
 * steered by flags for the tab and tab bar kinds. The look methods write that state and ask for a
 * repaint; the hover handlers change the shown title colour, icon or border for a while, and
 * savedColor_ is what applyKeptColor goes back to. paintEvent draws the fill and title or the tab
 * shape, while borders are drawn in paintAboveChildren, with an animated width where there is one.
 * Taking a parent runs setUp, which gives the selected look, so other looks are set after that.
 */
#include "ViewController/Controls/NSButtonColor.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace geometry = ombrel::ui::geometry;
namespace animations = ombrel::ui::animations;
using ombrel::ui::UiSettings;

namespace {

const QString kBorderAnimationKey = QStringLiteral("animateBorder");
constexpr double kTitleBaselineOffset = 2;
constexpr double kTitleSize = 13;
constexpr double kTabTitleSize = 14;
constexpr double kTabCornerRadius = 0;
constexpr double kTabBarCornerRadius = 2;
constexpr double kInProgressBorderWidth = 1.5;
constexpr int kImageTitleSpacing = 4;

// The platform's own greys, given as a white level.
QColor platformGrey() {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}
QColor platformLightGrey() {
    return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
}

QColor pressFlashColor() {
    return QColor::fromRgbF(1, 1, 1, 0.3f);
}

// A colour never set doesn't count as clear: a plain button without a fill still gets the hover
// border, one filled with alpha 0 doesn't.
bool isClear(const std::optional<QColor>& color) {
    return color && color->alpha() == 0;
}

}  // namespace

NSButtonColor::NSButtonColor(QWidget* parent)
    : QPushButton(parent), LayerBacked(static_cast<QWidget&>(*this)) {
    background_ = new NSViewColor(QRect(0, 0, width(), height()), this);
    background_->changeColor(Qt::transparent);
    background_->setBorder(0, Qt::transparent);
    // The overlay covers the whole button, so without this it would take the clicks meant for it.
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tracking brings moves without a pressed button, which mouseMoveEvent needs to show a hover
    // look that was missed on entry.
    setMouseTracking(true);
    setTextColor(Qt::white);
    // event() isn't reached while the base class is being constructed, so a parent given here
    // needs its own setUp; without one, setUp waits for a parent or for the first show.
    if (parent != nullptr) {
        setUp();
    }
}

NSButtonColor::NSButtonColor(const QRect& frame, QWidget* parent) : NSButtonColor(parent) {
    setGeometry(frame);
}

NSButtonColor::~NSButtonColor() = default;

void NSButtonColor::setUp() {
    setUpOnce_ = true;
    setFlat(true);
    setCornerRadius(0);
    select();
    update();
}

bool NSButtonColor::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            if (parentWidget() != nullptr) {
                setUp();
            }
            break;
        case QEvent::Shortcut:
            // A deactivated button ignores its key equivalent.
            if (bIsDesactivated_) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
    }
    return QPushButton::event(event);
}

void NSButtonColor::showEvent(QShowEvent* event) {
    if (!setUpOnce_) {
        setUp();
    }
    QPushButton::showEvent(event);
}

// Looks.

void NSButtonColor::select() {
    bIsSelected_ = true;
    bIsDesactivated_ = false;
    if (bIsTab_) {
        setTextColor(ombrelDarkGreyColor());
        update();
        return;
    }
    savedColor_ = ombrelWhiteColor();
    applyKeptColor();
    setBackgroundColor(ombrelPrimaryActionButtonColor());
    setBorder(0, ombrelLightGreyColor());
}

void NSButtonColor::unselect() {
    bIsSelected_ = false;
    if (bIsTab_) {
        savedColor_ = ombrelDarkGreyColor();
        applyKeptColor();
        update();
        return;
    }
    savedColor_ = ombrelMediumGreyColor();
    applyKeptColor();
    setBackgroundColor(ombrelWhiteColor());
    setBorder(1, ombrelLightGreyColor());
}

void NSButtonColor::desactive() {
    // Kept apart from Qt's enabled state: the mouse, key and shortcut handlers and performClick
    // test it themselves, and select() clears it while unselect() doesn't.
    bIsDesactivated_ = true;
    setTextColor(ombrelLightGreyColor());
    setBackgroundColor(ombrelWhiteColor());
    setBorder(1, ombrelLightGreyColor());
}

void NSButtonColor::clearBackground() {
    savedColor_ = ombrelPrimaryActionButtonColor();
    applyKeptColor();
    setBackgroundColor(Qt::transparent);
    setBorder(0, Qt::transparent);
}

// The coloured looks: not selected, a kept title colour and a fill; the border stays.
void NSButtonColor::setColouredLook(const QColor& title, const QColor& fill) {
    bIsSelected_ = false;
    savedColor_ = title;
    applyKeptColor();
    setBackgroundColor(fill);
}

void NSButtonColor::setOrange() {
    setColouredLook(ombrelWhiteColor(), ombrelOrangeColor());
}

void NSButtonColor::setRed() {
    setColouredLook(ombrelWhiteColor(), ombrelRedColor());
}

void NSButtonColor::setGrey() {
    setColouredLook(ombrelWhiteColor(), platformGrey());
}

void NSButtonColor::setGreen() {
    setColouredLook(ombrelGreenColor(), Qt::transparent);
}

void NSButtonColor::setTab() {
    bIsSelected_ = false;
    // The kind flags come before setBorder, which chooses its branch by them; the other way round
    // this border would be handled as that of the former kind.
    bIsTab_ = true;
    bIsTabBar_ = false;
    savedColor_ = ombrelDarkGreyColor();
    setBackgroundColor(Qt::transparent);
    setBorder(0, ombrelLightGreyColor());
    setCornerRadius(kTabCornerRadius);
}

void NSButtonColor::setTabBar() {
    bIsSelected_ = false;
    bIsTab_ = false;
    bIsTabBar_ = true;
    savedColor_ = ombrelDefaultTextColor();
    applyKeptColor();
    setBackgroundColor(Qt::transparent);
    setBorder(0, Qt::transparent);
    setCornerRadius(kTabBarCornerRadius);
}

// Title, fill and border.

void NSButtonColor::setTextColor(const QColor& color) {
    titleColor_ = color;
    update();
}

// Unlike setTextColor this also replaces the kept colour, so it lasts past the next hover or title
// change.
void NSButtonColor::setColor(const QColor& color) {
    savedColor_ = color;
    setTextColor(color);
}

void NSButtonColor::setFont(const QFont& font) {
    savedFont_ = font;
    QPushButton::setFont(font);
    updateGeometry();
}

void NSButtonColor::setStringValue(const QString& title) {
    setText(title);
    applyKeptColor();
}

void NSButtonColor::applyKeptColor() {
    if (savedColor_) {
        setTextColor(*savedColor_);
    }
}

void NSButtonColor::setBackgroundColor(const QColor& color) {
    cellBackground_ = color;
    update();
}

void NSButtonColor::setRollOverWith(const QIcon& image) {
    // The icon showing now becomes the one to go back to, so the normal icon has to be set before
    // this call.
    imageNormal_ = icon();
    imageRollover_ = image;
    setBackgroundColor(Qt::transparent);
}

// The underline is part of the title, not of its colour: it stays when the title is
// coloured anew (the hover looks do so), as a link keeps its underline.
void NSButtonColor::setUnderline() {
    underline_ = true;
    update();
}

void NSButtonColor::setBorder(double width, const QColor& color) {
    // The tab bar kind comes first, then in progress, then tab. The first two keep the stored
    // width and change only the shown one: with 0 stored, setBorder(1) grows from 0 to 1, and
    // setBorder(0) afterwards drops to 0 at once, because each animation starts at the stored
    // width.
    if (bIsTabBar_) {
        LayerBacked::setBorder(borderWidth(), color);
        animateBorderTo(width, UiSettings::current().tabBarBorderAnimation);
    } else if (bIsInProgress_) {
        LayerBacked::setBorder(borderWidth(), color);
        animateBorderTo(width, UiSettings::current().inProgressBorderAnimation);
    } else if (bIsTab_) {
        // A tab's own border stays at 0; each call adds one to tabBorders_, and paintAboveChildren
        // draws them in the order of the calls.
        LayerBacked::setBorder(0, color);
        tabBorders_.emplace_back(width, color);
    } else {
        // A border set at once shows at once, even where an earlier animation had
        // held another width.
        stopBorderAnimation();
        LayerBacked::setBorder(width, color);
    }
    updateAboveChildren();
    update();
}

// From the stored width to `width`; the stored width stays, and the new one stays on
// screen. Asked again for the width it already shows or goes to, it carries on.
void NSButtonColor::animateBorderTo(double width, std::chrono::milliseconds duration) {
    if (borderAnimationTarget_ == width) {
        return;
    }
    borderAnimationTarget_ = width;
    // The animation shows its start at once, as the platform's layer animations do.
    animatedBorderWidth_ = borderWidth();
    updateAboveChildren();
    animations::animate(this, kBorderAnimationKey, borderWidth(), width, duration,
                        [this](double shown) {
                            animatedBorderWidth_ = shown;
                            updateAboveChildren();
                        });
}

// Clearing both values matters: shownBorderWidth() goes back to the stored width, and the next
// animateBorderTo isn't taken for a repeat.
void NSButtonColor::stopBorderAnimation() {
    animations::stop(this, kBorderAnimationKey);
    animatedBorderWidth_.reset();
    borderAnimationTarget_.reset();
}

double NSButtonColor::shownBorderWidth() const {
    return animatedBorderWidth_.value_or(borderWidth());
}

void NSButtonColor::setInProgress(bool inProgress) {
    if (inProgress) {
        bIsInProgress_ = true;
        setBorder(kInProgressBorderWidth, ombrelYellowColor());
        return;
    }
    // The flag is still on here, so this takes the animated branch; once it is off, select() sets
    // width 0 directly on a plain button and stops that animation. The button ends up selected,
    // whatever it was before.
    setBorder(0, Qt::transparent);
    bIsInProgress_ = false;
    select();
}

void NSButtonColor::performClick() {
    if (isEnabled() && !bIsDesactivated_) {
        click();
    }
}

// The pointer.

bool NSButtonColor::ignoresPointer() const {
    // Being in progress stops only the hover looks; presses test just the enabled and deactivated
    // states and still go through.
    return !isEnabled() || bIsDesactivated_ || bIsInProgress_;
}

void NSButtonColor::pointerEntered() {
    if (ignoresPointer()) {
        return;
    }
    hovering_ = true;
    if (!imageRollover_.isNull()) {
        setIcon(imageRollover_);
    } else if (bIsTab_ && !bIsSelected_) {
        setTextColor(ombrelMediumGreyColor());
    } else if (!bIsTab_ && (bIsTabBar_ || !isClear(cellBackground_))) {
        setBorder(1, platformLightGrey());
    }
    setAlpha(1.0);
}

void NSButtonColor::pointerLeft() {
    if (ignoresPointer()) {
        return;
    }
    hovering_ = false;
    if (!imageRollover_.isNull()) {
        setIcon(imageNormal_);
    } else if (bIsTab_ && !bIsSelected_) {
        setTextColor(ombrelDarkGreyColor());
    } else if (!bIsTab_ && (bIsTabBar_ || bIsSelected_)) {
        setBorder(0, ombrelWhiteColor());
    }
    // Hover colours go through setTextColor alone, so savedColor_ still holds the colour to bring
    // back here.
    applyKeptColor();
    setAlpha(normalStateAlpha_);
}

void NSButtonColor::enterEvent(QEnterEvent* event) {
    pointerEntered();
    QPushButton::enterEvent(event);
}

void NSButtonColor::leaveEvent(QEvent* event) {
    pointerLeft();
    QPushButton::leaveEvent(event);
}

// Moving inside shows the hover look where entering could not (the button was busy).
void NSButtonColor::mouseMoveEvent(QMouseEvent* event) {
    if (!hovering_ && rect().contains(event->position().toPoint())) {
        pointerEntered();
    }
    QPushButton::mouseMoveEvent(event);
}

void NSButtonColor::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || bIsDesactivated_) {
        // Accepted rather than ignored, so that the press doesn't go on to the parent widget.
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void NSButtonColor::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || bIsDesactivated_) {
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
    if (bIsTabBar_) {
        flashPress();
    }
}

void NSButtonColor::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void NSButtonColor::keyPressEvent(QKeyEvent* event) {
    if (bIsDesactivated_) {
        // Unlike the mouse events, a key is ignored and so goes on to the parent, which may have a
        // use for it.
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void NSButtonColor::flashPress() {
    background_->changeColor(pressFlashColor());
    animations::after(background_, UiSettings::current().pressFlashReturnDelay,
                      [overlay = background_] { overlay->changeColor(Qt::transparent); });
}

void NSButtonColor::setAlpha(double alpha) {
    alpha_ = alpha;
    ombrel::ui::setViewAlpha(*this, alpha);
}

// Called from paintEvent, so a state change reaches the cursor through its repaint. Disabled
// buttons keep the cursor they have.
void NSButtonColor::updateCursor() {
    if (!isEnabled()) {
        return;
    }
    if (bIsDesactivated_) {
        unsetCursor();
    } else {
        setCursor(Qt::PointingHandCursor);
    }
}

// Drawing.

QFont NSButtonColor::titleFont() const {
    return savedFont_.value_or(Theme::familyFontOfSize(kTitleSize));
}

// Room for title, icon and gap plus 24 across and 12 down, at least 28 high: a title 50 wide and
// 15 high with an icon 16 wide asks for 50 + 24 + 16 + 4 = 94 by 28, since 15 + 12 = 27 is too
// low.
QSize NSButtonColor::sizeHint() const {
    QFontMetricsF metrics(titleFont());
    double width = metrics.horizontalAdvance(text()) + 24;
    if (!icon().isNull()) {
        width += iconSize().width() + (text().isEmpty() ? 0 : kImageTitleSpacing);
    }
    double height = std::max(metrics.height() + 12, 28.0);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void NSButtonColor::resizeEvent(QResizeEvent* event) {
    // The flash covers the whole button, whatever size it takes later.
    background_->setGeometry(rect());
    QPushButton::resizeEvent(event);
}

// The base paintEvent isn't called, so no style drawing appears beneath; the fill, icon and title
// have to be painted here.
void NSButtonColor::paintEvent(QPaintEvent*) {
    updateCursor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (clipsToBounds()) {
        painter.setClipPath(clipPath());
    }
    if (bIsTab_) {
        paintTab(painter);
        return;
    }
    if (cellBackground_ && cellBackground_->alpha() > 0) {
        painter.fillRect(rect(), *cellBackground_);
    }
    paintTitleAndImage(painter);
}

void NSButtonColor::paintTitleAndImage(QPainter& painter) {
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    QFont font = titleFont();
    font.setUnderline(underline_);
    QFontMetricsF metrics(font);
    const QString title = text();
    const double titleWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
    const QSize image = icon().isNull() ? QSize() : iconSize();
    const double spacing = (!title.isEmpty() && image.isValid()) ? kImageTitleSpacing : 0;
    const double contentWidth = titleWidth + spacing + (image.isValid() ? image.width() : 0);
    // Image, gap and title are centred as one block: in a button 100 wide, an image of 16, the gap
    // of 4 and a title of 40 make 60, so the image starts at 20 and the title at 40.
    double x = (width() - contentWidth) / 2;
    if (image.isValid()) {
        QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        QPixmap pixmap = icon().pixmap(image, devicePixelRatioF(), mode);
        // The pixmap is measured in device pixels; at a ratio of 2 an icon of 16 comes as 32 and
        // is divided back to 16 before centring.
        QSizeF shown = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        painter.drawPixmap(QPointF(x, (height() - shown.height()) / 2), pixmap);
        x += image.width() + spacing;
    }
    if (!title.isEmpty()) {
        painter.setFont(font);
        painter.setPen(titleColor_);
        // Centres the text box and lifts it by 2: at height 30, ascent 12 and descent 4 the
        // centred baseline is 19 and the title is drawn at 17.
        double baseline =
            (height() + metrics.ascent() - metrics.descent()) / 2 - kTitleBaselineOffset;
        painter.drawText(QPointF(x, baseline), title);
    }
}

void NSButtonColor::paintTab(QPainter& painter) {
    const geometry::Rect bounds{0, 0, static_cast<double>(width()), static_cast<double>(height())};
    QPainterPath outline = ombrel::ui::toQt(geometry::tabOutline(bounds));
    if (bIsSelected_) {
        painter.fillPath(outline, ombrelWhiteColor());
        geometry::Segment line = geometry::selectedTabLine(bounds);
        painter.setPen(QPen(ombrelDarkOrangeColor(), geometry::kSelectedTabLineWidth, Qt::SolidLine,
                            Qt::FlatCap));
        painter.drawLine(ombrel::ui::toQt(line.from), ombrel::ui::toQt(line.to));
    } else {
        painter.fillPath(outline, ombrelLightGreyColor());
    }
    QFont font = Theme::familyFontOfSize(kTabTitleSize);
    QFontMetricsF metrics(font);
    geometry::Point origin = geometry::tabTitleOrigin(bounds, metrics.horizontalAdvance(text()));
    painter.setFont(font);
    painter.setPen(ombrelDefaultTextColor());
    // The origin is the top of the text, whereas drawText wants the baseline, hence the added
    // ascent.
    painter.drawText(QPointF(origin.x, origin.y + metrics.ascent()), text());
}

void NSButtonColor::paintAboveChildren(QPainter& painter, const QRectF& bounds) {
    for (const auto& [width, color] : tabBorders_) {
        // Two units taller than the button: the bottom edge falls outside and is cut.
        paintBorder(painter, bounds.adjusted(0, 0, 0, 2), width, color);
    }
    paintBorder(painter, bounds, shownBorderWidth(), borderColor());
}

NSButtonSelect::NSButtonSelect(QWidget* parent) : NSButtonColor(parent) {
    // Comes after the base constructor, whose setUp() would otherwise replace the clear look with
    // the selected one.
    clearBackground();
}
