#pragma once

#include "ViewController/Controls/NSViewColor.h"

#include <cstdint>

class QLabel;

// The rounded number badge of the list tabs: dark orange until a type chooses its
// colour, hidden while its number is 0 or less.
class CustomBadge : public NSViewColor {
    Q_OBJECT

  public:
    // As code makes it: rounded by half the frame's height.
    CustomBadge(const QRect& frame, QWidget* parent);
    // As an interface file makes it: set up from its frame when first shown.
    explicit CustomBadge(QWidget* parent = nullptr);

    // 1 green, 4 orange, anything else red.
    void setType(std::int32_t type);
    std::int32_t type() const { return type_; }

    // Shows n (hidden when n <= 0); the same number again changes nothing.
    void setNumber(std::int32_t number);
    std::int32_t currentNumber() const { return current_number_; }

    QLabel* valueBadge() const { return valueBadge_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setUpForFrame();

    QLabel* valueBadge_ = nullptr;
    std::int32_t current_number_ = -1;
    std::int32_t type_ = 0;
    bool setUp_ = false;
};
