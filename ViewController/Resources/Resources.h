#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// The client's images and sounds, compiled into the program under the names the
// screens use. Main thread only (images are pixmaps).
namespace ombrel::ui {

// The image `name` ("wait4[1].png", "statusBar", "disclosure_open"). A missing one
// is logged once per name and comes back null; the caller shows nothing in its place.
QPixmap imageNamed(const QString& name);

// The WAV file of the sound `name` ("ombrel_Login"). A missing one is logged once per
// name and comes back empty.
QByteArray soundDataNamed(const QString& name);

// The resource path of an image or sound, for the ones that read it themselves.
QString imageResourcePath(const QString& name);
QString soundResourcePath(const QString& name);

}  // namespace ombrel::ui
