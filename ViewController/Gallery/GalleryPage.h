/*
 * Provides a page of fixed size with a filled background and two functions that place text on it
 * by absolute coordinates. The labels are children of the page and are deleted with it, so callers
 * may ignore the returned pointers.
 */
#pragma once

#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace ombrel::ui {

// A white page with grey captions, on which the galleries place their samples.
class GalleryPage : public QWidget {
  public:
    GalleryPage(int width, int height) {
        resize(width, height);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        // Without this Qt would not paint the Window colour when the page is a child of another
        // widget.
        setAutoFillBackground(true);
    }

    QLabel* caption(const QString& text, int x, int y, int width = 160) {
        auto* label = new QLabel(text, this);
        // Keeps QLabel from taking a text that looks like markup for rich text.
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::defaultFontOfSize(11));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ombrelMediumGreyColor());
        label->setPalette(palette);
        // The text does not wrap, so one wider than the given width is cut off.
        label->setGeometry(x, y, width, 16);
        return label;
    }

    QLabel* heading(const QString& text, int x, int y) {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::boldDefaultFontOfSize(14));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ombrelDefaultTextColor());
        label->setPalette(palette);
        label->setGeometry(x, y, 400, 20);
        return label;
    }
};

}  // namespace ombrel::ui
