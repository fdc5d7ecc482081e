#include "ViewController/Web/WebGraphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter of the shared context, which its modules call; exported but not in a
// public header (the getter is QOpenGLContext::globalShareContext).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

QOpenGLContext* deferred = nullptr;
bool made = false;

void deleteDeferred() {
    if (QOpenGLContext::globalShareContext() == deferred) {
        qt_gl_set_global_share_context(nullptr);
    }
    delete deferred;
    deferred = nullptr;
}

}  // namespace

void deferWebGraphics() {
    if (deferred != nullptr || QCoreApplication::instance() != nullptr ||
        QOpenGLContext::globalShareContext() != nullptr) {
        return;
    }
    deferred = new QOpenGLContext;
    qt_gl_set_global_share_context(deferred);
    // Gone with the application, whether a page made it or not.
    qAddPostRoutine(deleteDeferred);
}

void makeWebGraphics() {
    if (made || deferred == nullptr || QOpenGLContext::globalShareContext() != deferred) {
        // Not deferred: the application or the engine made the context at start-up.
        made = true;
        return;
    }
    made = true;
    deferred->setScreen(QGuiApplication::primaryScreen());
    deferred->setFormat(QSurfaceFormat::defaultFormat());
    // A context that cannot be made stays named, as the engine's own would: the engine
    // then draws in software, while without any shared context it fails.
    deferred->create();
    // Web views and other widgets share with the context only where this is set.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
