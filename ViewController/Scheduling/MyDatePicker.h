#pragma once

#include <QCalendarWidget>

// The scheduling form's calendar: a month view whose days the form reads, with no
// behaviour of its own.
class MyDatePicker : public QCalendarWidget {
  public:
    using QCalendarWidget::QCalendarWidget;
};
