/*
 * Finds a place for a small menu panel by climbing from a button through its ancestors, then
 * slides the panel into view there. The climb gathers each ancestor with its bottom-up frame, and
 * the geometry code answers with indexes into that list and with the start and end positions. The
 * panel takes over the content, is stacked and put at its start before it is shown, and then only
 * its y changes. Hiding runs the same slide downwards and ends in the panel's deletion.
 */
#include "ViewController/Popups/PopupContextualViewColor.h"

#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Geometry/PopupGeometry.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Theme/ThemeColors.h"
#include "platform/log/Log.h"

#include <QPointer>

#include <vector>

namespace {

namespace geometry = ombrel::ui::geometry;

// A view's frame, bottom-up in its parent; a window's content stands at its origin.
geometry::Rect bottomUpFrame(const QWidget& view) {
    // A window's own geometry is a position on the screen, which would mean nothing to the frames
    // inside it.
    if (view.isWindow()) {
        return geometry::Rect{0, 0, static_cast<double>(view.width()),
                              static_cast<double>(view.height())};
    }
    const QWidget* parent = view.parentWidget();
    const double parentHeight = parent != nullptr ? parent->height() : view.height();
    // In a parent 600 high, a view with its top at 560 and a height of 40 gets a bottom-up y of 0.
    return geometry::flipped(ombrel::ui::fromQt(QRectF(view.geometry())), parentHeight);
}

void recolour(QWidget& content) {
    const auto children = content.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // A child is tried as a button first, and as a text field only when that reports false.
        if (!ombrel::ui::recolourButtonTitle(*child, ombrelDefaultTextColor())) {
            ombrel::ui::recolourTextField(*child, ombrelDarkGreyColor());
        }
    }
}

}  // namespace

PopupContextualViewColor::PopupContextualViewColor(const QRect& frame, QWidget* parent)
    : NSViewColor(frame, parent) {
    changeColor(ombrelOverlayBackgroundColor());
    setBorder(5, ombrelLightGreyColor());
    setCornerRadius(0);
}

PopupContextualViewColor* PopupContextualViewColor::initForButton(QWidget* button,
                                                                  QWidget* content) {
    if (button == nullptr || content == nullptr) {
        return nullptr;
    }
    std::vector<QWidget*> ancestors;
    std::vector<geometry::Rect> frames;
    QWidget* ancestor = button->parentWidget();
    // The bound is inclusive: a budget of n gathers up to n + 1 ancestors, the button's parent
    // first. Both lists grow together, as the placement's indexes refer to either.
    for (int i = 0; ancestor != nullptr && i <= geometry::kContextualClimbBudget; ++i) {
        ancestors.push_back(ancestor);
        frames.push_back(bottomUpFrame(*ancestor));
        ancestor = ancestor->parentWidget();
    }
    auto placement = geometry::contextualPanelPlacement(content->height(), frames);
    if (!placement) {
        platform::log::warning("PopupContextualViewColor",
                               "Unable to display PopupContextualViewColor");
        // Nothing has been reparented yet, so on this path the content stays where the caller had
        // it.
        return nullptr;
    }
    QWidget* host = ancestors[static_cast<std::size_t>(placement->host)];
    const double hostHeight = host->height();
    // Made in place, then shown at its starting place below the host's bottom edge.
    auto* panel =
        new PopupContextualViewColor(ombrel::ui::toWidgetRect(placement->frame, hostHeight), host);
    recolour(*content);
    content->setParent(panel);
    content->show();
    NSUITools::autoEdgeView(content, panel);
    // Behind the named ancestor the panel seems to rise from under it; with none named, it goes
    // above its siblings.
    if (placement->child) {
        panel->stackUnder(ancestors[static_cast<std::size_t>(*placement->child)]);
    } else {
        panel->raise();
    }
    // The placement gives start and end as origins only; the size comes from its frame.
    const geometry::Rect start{placement->start.x, placement->start.y, placement->frame.width,
                               placement->frame.height};
    panel->move(ombrel::ui::toWidgetRect(start, hostHeight).topLeft());
    // Qt paints no blur behind a widget: the panel takes its translucent white instead.
    panel->changeColor(QColor::fromRgbF(1, 1, 1, 0.9F));
    panel->show();
    const geometry::Rect end{placement->end.x, placement->end.y, placement->frame.width,
                             placement->frame.height};
    // The slide works on the widget's top edge. In a host 600 high, a panel 100 high ending at a
    // bottom-up y of 50 gets a top of 450.
    panel->slideTo(ombrel::ui::toWidgetRect(end, hostHeight).top());
    return panel;
}

QWidget* PopupContextualViewColor::contentView() const {
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // The border overlay of the layer is no subview of the platform's view.
        if (!(*it)->inherits("CoveringOverlay")) {
            return *it;
        }
    }
    return nullptr;
}

void PopupContextualViewColor::slideTo(int top, std::function<void()> done) {
    QPointer<PopupContextualViewColor> self(this);
    ombrel::ui::animations::animate(
        this, "frameOrigin", y(), top, ombrel::ui::UiSettings::current().contextualPanelSlide,
        [self](double value) {
            if (self) {
                // The x is read afresh at each step, so the slide changes the height at which the
                // panel stands and nothing else.
                self->move(self->x(), static_cast<int>(value));
            }
        },
        std::move(done));
}

void PopupContextualViewColor::hidePanel() {
    // Widget y grows downwards, so adding the height sinks the panel: from 450 to 550 when it is
    // 100 high.
    slideTo(y() + height(), [this] {
        hide();
        deleteLater();
    });
}
