#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class NSButtonColor;
class NSViewColor;
class NSViewLine;
class QWidget;

namespace Ui {
class InstructionView;
}

// An overlay of instructions over a screen's content area, from "InstructionView.ui":
// a white veil with the content in its middle and a button that closes it. While it
// stands the area is blurred and its controls are disabled; the blur is one that popups
// over the area share, so that a popup closing over the overlay leaves it blurred.
//
// The overlay belongs to the view it stands in (a Qt child of the covered view's
// parent) and deletes itself once it has faded out. Main thread.
class InstructionView : public QObject {
    Q_OBJECT

  public:
    // The blur of the covered area while the overlay stands.
    static constexpr double kBlurRadius = 5;
    // The veil's alpha where views can be blurred, as they always can here.
    static constexpr double kVeilAlpha = 0.8;

    // initWithSuperview: loads the overlay and shows it over `superview`.
    explicit InstructionView(QWidget& superview);
    ~InstructionView() override;

    // Puts the content, at its present size, in the middle of the overlay.
    void setContentView(QWidget* view);
    // Fades out and goes; the covered controls work again at once.
    void close();

    QWidget* view() const;
    NSViewColor* containerView() const;
    NSViewLine* horizontalLine() const;
    NSButtonColor* button() const;
    QWidget* superview() const { return superview_; }

  private:
    class Veil;

    void viewDidLoad();

    std::unique_ptr<Ui::InstructionView> ui_;
    QPointer<Veil> veil_;
    QPointer<QWidget> superview_;
    QPointer<QWidget> content_;
    QPointer<QWidget> contentOrigin_;
    bool closing_ = false;
    bool holdsBlur_ = false;
};
