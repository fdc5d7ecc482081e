#include "ViewController/App/MyWindow.h"

#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/WindowDrag.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// What each bit of the style mask asks of the window manager.
struct StyleHints {
    unsigned bit;
    Qt::WindowFlags hints;
};
constexpr StyleHints kStyleHints[] = {
    {MyWindow::kTitled, Qt::WindowTitleHint | Qt::WindowSystemMenuHint},
    {MyWindow::kClosable, Qt::WindowCloseButtonHint},
    {MyWindow::kMiniaturizable, Qt::WindowMinimizeButtonHint},
    {MyWindow::kResizable, Qt::WindowMaximizeButtonHint},
};

Qt::WindowFlags flagsForStyleMask(unsigned mask) {
    if (mask == MyWindow::kBorderless) {
        return Qt::Window | Qt::FramelessWindowHint;
    }
    Qt::WindowFlags flags = Qt::Window;
    for (const StyleHints& style : kStyleHints) {
        if ((mask & style.bit) != 0) {
            flags |= style.hints;
        }
    }
    return flags;
}

}  // namespace

MyWindow::MyWindow(QWidget* parent) : QWidget(parent, flagsForStyleMask(kMainWindowStyleMask)) {
    setWindowTitle(QStringLiteral("Ombrel"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    ombrel::ui::setMovableByWindowBackground(*this, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    liveResizeEnd_.setSingleShot(true);
    connect(&liveResizeEnd_, &QTimer::timeout, this, [this] { endLiveResize(); });
}

MyWindow::~MyWindow() = default;

void MyWindow::setContentView(QWidget* view) {
    if (contentView_ == view) {
        return;
    }
    if (contentView_) {
        layout()->removeWidget(contentView_);
        contentView_->hide();
        contentView_->setParent(nullptr);
        contentView_->deleteLater();
    }
    contentView_ = view;
    if (view != nullptr) {
        view->setParent(this);
        layout()->addWidget(view);
        view->show();
    }
}

void MyWindow::setStyleMask(unsigned mask) {
    if (mask == styleMask_) {
        return;
    }
    styleMask_ = mask;
    const bool wasVisible = isVisible();
    const bool translucent = mask == kBorderless;
    // Only a native window made translucent has an alpha channel: one made already is
    // let go, and the next showing makes it anew.
    if (testAttribute(Qt::WA_TranslucentBackground) != translucent &&
        testAttribute(Qt::WA_WState_Created)) {
        destroy();
    }
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent) {
        // Which translucency turned on, and would leave the background unpainted.
        setAttribute(Qt::WA_NoSystemBackground, false);
    }
    setWindowFlags(flagsForStyleMask(mask));
    if (QWindow* native = windowHandle()) {
        QSurfaceFormat format = native->requestedFormat();
        format.setAlphaBufferSize(translucent ? 8 : -1);
        native->setFormat(format);
    }
    if (wasVisible) {
        show();
    }
}

void MyWindow::showRezisable(bool resizable) {
    if (isZoomEnabled() == resizable) {
        return;
    }
    // A change of flags makes the window again, hidden: show it as it was.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowMaximizeButtonHint, resizable);
    if (wasVisible) {
        show();
    }
}

bool MyWindow::isZoomEnabled() const {
    return windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

QRect MyWindow::keptOnScreen(const QRect& frame) const {
    // The frame rules keep the right edge where it is; a window that grows to the left
    // of the screen's edge moves right instead, as the platform keeps windows on screen.
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return frame;
    }
    const QRect available = shown->availableGeometry();
    QRect kept = frame;
    if (kept.right() > available.right()) {
        kept.moveRight(available.right());
    }
    if (kept.left() < available.left()) {
        kept.moveLeft(available.left());
    }
    return kept;
}

void MyWindow::setFrame(const QRect& requested, bool animate, std::function<void()> done) {
    const QRect frame = keptOnScreen(requested);
    if (frameAnimation_) {
        // Later, not now: a new frame may be asked for from the old animation's own
        // finished signal, while it is still delivering it.
        frameAnimation_->stop();
        frameAnimation_->deleteLater();
        frameAnimation_ = nullptr;
    }
    const auto duration =
        ombrel::ui::animations::scaled(ombrel::ui::UiSettings::current().windowFrameAnimation);
    if (!animate || duration.count() == 0) {
        setGeometry(frame);
        if (done) {
            ombrel::ui::animations::after(this, std::chrono::milliseconds(0), std::move(done));
        }
        return;
    }
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setStartValue(geometry());
    animation->setEndValue(frame);
    connect(animation, &QPropertyAnimation::finished, this, [animation, done = std::move(done)] {
        animation->deleteLater();
        if (done) {
            done();
        }
    });
    frameAnimation_ = animation;
    animation->start();
}

bool MyWindow::isAnimatingFrame() const {
    return frameAnimation_ && frameAnimation_->state() == QAbstractAnimation::Running;
}

void MyWindow::closeEvent(QCloseEvent* event) {
    // The process keeps running; the window comes back through showMainWindow.
    event->ignore();
    hide();
}

void MyWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto delegate = delegate_.lock();
    if (!inLiveResize_) {
        inLiveResize_ = true;
        if (delegate) {
            delegate->windowWillStartLiveResize();
        }
    }
    if (delegate) {
        delegate->windowDidResize();
    }
    liveResizeEnd_.start(ombrel::ui::UiSettings::current().liveResizeSettle);
}

void MyWindow::endLiveResize() {
    inLiveResize_ = false;
    if (auto delegate = delegate_.lock()) {
        delegate->windowDidEndLiveResize();
    }
}

void MyWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMaximized()) {
        return;
    }
    // Undone first, once the window system has finished its own change, so that the
    // frame the delegate may set is not lost to the restored one; redone on YES.
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0), [this] {
        showNormal();
        const auto delegate = delegate_.lock();
        if (delegate && delegate->windowShouldZoom()) {
            showMaximized();
        }
    });
}
