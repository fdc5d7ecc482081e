#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

// The image of an avatar: drawn scaled proportionally up or down to fit, centred,
// and clipped to the rounded corners of the nearest layer-backed view it stands in,
// so that a round avatar stays round whatever its image. Main thread.
class AvatarImageView : public QWidget {
    Q_OBJECT

  public:
    explicit AvatarImageView(QWidget* parent = nullptr);

    // None clears the view.
    void setImage(std::optional<QImage> image);
    const std::optional<QImage>& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // What a subclass draws above the image, in the same clip.
    virtual void paintAboveImage(QPainter& /*painter*/) {}

  private:
    std::optional<QImage> image_;
};
