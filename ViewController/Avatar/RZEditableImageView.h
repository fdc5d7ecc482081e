#pragma once

#include "ViewController/Avatar/AvatarImageView.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class RZEditableImageViewDelegate {
  public:
    virtual ~RZEditableImageViewDelegate() = default;
    virtual void imageViewChanged() {}
};

// The avatar image that the user can replace. Editing needs both switches: the
// owner enables it (setRzenabled) and makes the image editable (setEditable). Then
// the pointer over it darkens it and shows the drop-down badge, and a click lets the
// user pick a picture file, cropped to a square, which becomes the image; the
// delegate hears imageViewChanged. Main thread.
class RZEditableImageView : public AvatarImageView {
    Q_OBJECT

  public:
    // Answers the path of the picture file the user chose; empty when none was.
    using FileChooser = std::function<QString(QWidget* parent)>;

    explicit RZEditableImageView(QWidget* parent = nullptr);

    void setEditable(bool editable);
    bool rzeditable() const { return rzeditable_; }
    void setRzenabled(bool enabled);
    bool rzenabled() const { return rzenabled_; }
    bool isHovering() const { return isHovering_; }

    std::shared_ptr<RZEditableImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RZEditableImageViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The dialog that picks the file; a file dialog of images by default.
    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

    // Lets the user pick a picture now, as a click does.
    void launchPictureChooser();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintAboveImage(QPainter& painter) override;

  private:
    bool editing() const { return rzenabled_ && rzeditable_; }

    bool rzenabled_ = false;
    bool rzeditable_ = false;
    bool isHovering_ = false;
    std::weak_ptr<RZEditableImageViewDelegate> delegate_;
    FileChooser fileChooser_;
};
