#pragma once

#include "ViewController/Controls/NSViewColor.h"

// A separator line; its thickness and length are its frame. Lines placed in
// interface files are light grey, lines that screens build in code dark grey.
class NSViewLine : public NSViewColor {
    Q_OBJECT

  public:
    explicit NSViewLine(QWidget* parent = nullptr);
    NSViewLine(const QRect& frame, QWidget* parent);
};
