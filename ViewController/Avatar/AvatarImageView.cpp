/*
 * Paints one optional image, fitted and centred, under a clip borrowed from an ancestor. setImage
 * turns a null image into none, so paintEvent needs to test only for presence.
 */
#include "ViewController/Avatar/AvatarImageView.h"

#include "ViewController/Controls/LayerBacked.h"

#include <QPainter>

AvatarImageView::AvatarImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void AvatarImageView::setImage(std::optional<QImage> image) {
    if (image && image->isNull()) {
        image.reset();
    }
    image_ = std::move(image);
    update();
}

void AvatarImageView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rounded view we stand in clips its own painting only; ours follows it.
    for (QWidget* holder = parentWidget(); holder != nullptr; holder = holder->parentWidget()) {
        auto* layer = dynamic_cast<LayerBacked*>(holder);
        if (layer == nullptr || !layer->isLayerBacked()) {
            continue;
        }
        if (layer->cornerRadius() > 0) {
            // The path is in the holder's coordinates and the painter in ours: standing at (5, 5)
            // in the holder, we shift it by (-5, -5).
            painter.setClipPath(
                layer->clipPath().translated(-QPointF(mapTo(holder, QPoint(0, 0)))));
        }
        // The nearest layer-backed ancestor decides alone, even with square corners.
        break;
    }
    if (image_) {
        // A 200 × 100 image in a 50 × 50 view becomes 50 × 25, drawn from (0, 12.5).
        QSizeF fitted = QSizeF(image_->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, *image_);
    }
    paintAboveImage(painter);
}
