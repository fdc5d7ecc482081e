#pragma once

#include "ViewController/Avatar/AvatarStatusViewController.h"
#include "toolkit/KTBaseViewController.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NSViewColor;
class QLabel;
class ShortProfile;

namespace Ui {
class AvatarGridViewController;
}

// The participants of a meeting as one square picture: one, two or four presence
// avatars, the fourth place showing the participant count when there are more than
// four. Its owner sizes its view and gives it the participants. Made with
// KTBaseViewController::make; owned by a std::shared_ptr. Main thread.
class AvatarGridViewController : public QWidget,
                                 public KTBaseViewController,
                                 public AvatarStatusDelegate,
                                 public std::enable_shared_from_this<AvatarGridViewController> {
    Q_OBJECT

  public:
    using Profiles = std::vector<std::shared_ptr<ShortProfile>>;

    AvatarGridViewController();
    ~AvatarGridViewController() override;

    // viewDidLoad.
    void awakeFromNib();

    // None clears the grid; `profiles` keeps the list given before.
    void setProfiles(const std::optional<Profiles>& profiles);
    const Profiles& profiles() const { return profiles_; }

    void setShowColoredBackground(bool show);
    bool showColoredBackground() const { return showColoredBackground_; }
    void setGridType(std::int32_t type) { gridType_ = type; }
    std::int32_t gridType() const { return gridType_; }

    // avatar1 … avatar4: index 0 … 3; none where no avatar is made.
    AvatarStatusViewController* avatar(std::size_t index) const;
    QWidget* contentView() const;
    NSViewColor* backgroundView() const;
    QLabel* countLabel() const;

    // AvatarStatusDelegate: the grid shows no presence.
    void updateDelegatePresence(std::int32_t /*presence*/) override {}

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void clear();

    std::unique_ptr<Ui::AvatarGridViewController> ui_;
    Profiles profiles_;
    std::array<std::shared_ptr<AvatarStatusViewController>, 4> avatars_;
    bool showColoredBackground_ = false;
    std::int32_t gridType_ = 0;
};
