#pragma once

#include <chrono>
#include <functional>

class QGraphicsBlurEffect;
class QWidget;

// What a platform layer gives a view and Qt gives as a graphics effect: the view's
// alpha, and the Gaussian blur that a screen's content area carries. Qt allows one
// effect per widget, so a view has either; the popups fade their own widget and blur
// the content area beneath them. Main thread only.
namespace ombrel::ui {

// The alpha, 1 when the view carries no opacity effect.
double viewAlpha(const QWidget& view);
void setViewAlpha(QWidget& view, double alpha);
// Animates the alpha from where it is to `to`, then runs `done`.
void fadeView(QWidget& view, double to, std::chrono::milliseconds duration,
              std::function<void()> done = {});

// Radii are those of the platform's Gaussian blur filter, whose radius is the
// Gaussian's deviation; Qt's blur radius spans about two deviations, so it is twice
// the value given here.
//
// Gives the view a blur of `radius` (its "blur" filter), replacing another effect.
void installBlur(QWidget& view, double radius);
// The view's blur; none when it has none.
QGraphicsBlurEffect* blurOf(const QWidget& view);
// The blur's radius, 0 without one.
double blurRadius(const QWidget& view);
// While a popup stands over the view: the blur keeps the picture it made and makes it
// again only for a new radius or size, not at every paint of the part beneath the
// popup. What the view's content does meanwhile shows when the keeping ends.
void keepBlurredPicture(QWidget& view, bool keep);
// Animates the radius of the view's blur from `from` to `to`; a view without a blur is
// left alone.
void animateBlur(QWidget& view, double from, double to, std::chrono::milliseconds duration);

// One blur that several views over a content area share (a popup, the progress HUD, an
// instruction overlay): the view is blurred as strongly as its strongest holder asks,
// and clear again only when the last holder lets go, so a popup that closes over an
// overlay leaves the overlay's blur standing.
void holdBlur(QWidget& view, double radius, std::chrono::milliseconds duration);
void releaseBlur(QWidget& view, double radius, std::chrono::milliseconds duration);
// Lets go without touching the blur, for a holder replaced by another at once.
void dropBlurHold(QWidget& view, double radius);
int blurHolders(const QWidget& view);

}  // namespace ombrel::ui
