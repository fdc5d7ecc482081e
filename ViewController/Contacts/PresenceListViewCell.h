#pragma once

#include "ViewController/Contacts/PickerRowCell.h"

#include <QPixmap>
#include <QString>

#include <cstdint>
#include <memory>

class NSViewColor;
class NSViewLine;
class QLabel;

namespace Ui {
class PresenceListViewCell;
}

// One row of the presence picker, from "PresenceListViewCell.ui": the presence's
// image and its name, or, for the separator (5), a line alone. Its class operations
// give every screen the presence names and images of the own profile. Main thread.
class PresenceListViewCell : public PickerRowCell {
    Q_OBJECT

  public:
    // The values the picker and the own profile carry.
    static constexpr std::int32_t kLogOut = 0;
    static constexpr std::int32_t kAvailable = 1;
    static constexpr std::int32_t kAway = 2;
    static constexpr std::int32_t kBusy = 3;
    static constexpr std::int32_t kAppearOffline = 4;
    static constexpr std::int32_t kSeparator = 5;
    static constexpr std::int32_t kQuit = 6;

    explicit PresenceListViewCell(QWidget* parent = nullptr);
    ~PresenceListViewCell() override;

    // The localized name; the empty text for the separator.
    static QString stringPresence(std::int32_t presence);
    // The name with its first character upper-cased, as rows and the header show it.
    static QString capitalizedStringPresence(std::int32_t presence);
    // None for the separator.
    static QPixmap imageForPresence(std::int32_t presence);
    static QPixmap imageForPresenceBig(std::int32_t presence);

    void setType(std::int32_t presence);
    std::int32_t type() const { return type_; }

    NSViewColor* backgroundView() const;
    QLabel* presenceImageView() const;
    QLabel* presenceLabel() const;
    NSViewLine* line() const;

  protected:
    bool takesHoverColour() const override { return type_ != kSeparator; }

  private:
    std::unique_ptr<Ui::PresenceListViewCell> ui_;
    std::int32_t type_ = kAvailable;
};
