#pragma once

#include "ViewController/Avatar/AvatarLoader.h"
#include "ViewController/Avatar/RZEditableImageView.h"
#include "ViewController/Geometry/Rect.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct AvatarLoadedResult;
class ShortProfile;

// Told of what an avatar shows and of the user's touches; every call is optional.
class AvatarViewDelegate {
  public:
    virtual ~AvatarViewDelegate() = default;
    virtual void avatarDidLoad(const QImage& /*image*/) {}
    virtual void avatarViewDidTouched() {}
    virtual void avatarViewDidChanged() {}
};

// One user's avatar in a container view its owner gives it: the photo of the user's
// short profile (from its files or downloaded), else the user's initials. It follows
// the profile as one of its update delegates. Drawn initials are only shown: the
// profile keeps downloaded photos alone. Not a screen; owned by a std::shared_ptr,
// its view by the container. Main thread, but loadAvatarView may be called anywhere.
class AvatarViewController : public KTBaseViewController,
                             public KTBusinessObjectUpdateDelegate,
                             public RZEditableImageViewDelegate,
                             public AvatarLoader,
                             public std::enable_shared_from_this<AvatarViewController> {
  public:
    // initWithStyle:inView: — style 0 plain, any other bordered.
    AvatarViewController(std::int32_t style, QWidget& container);
    ~AvatarViewController() override;
    AvatarViewController(const AvatarViewController&) = delete;
    AvatarViewController& operator=(const AvatarViewController&) = delete;

    void loadThumbnailAvatarView();
    void loadInitialsWithProfile(const std::shared_ptr<ShortProfile>& profile) override;
    void loadInitialsWithNickName(const QString& nickName);

    void setEditable(bool editable);
    void setDelegate(std::weak_ptr<AvatarViewDelegate> delegate);
    void setDesiredFrame(const ombrel::ui::geometry::Rect& frame) { desiredFrame_ = frame; }
    const ombrel::ui::geometry::Rect& desiredFrame() const { return desiredFrame_; }
    void setInteractionEnabled(bool enabled) { interactionEnabled_ = enabled; }
    bool interactionEnabled() const { return interactionEnabled_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    double borderWidth() const { return borderWidth_; }
    std::int32_t viewStyle() const { return viewStyle_; }

    // The user's touch, for owners that wire one.
    void avatarTouchedAction();
    // Closes the picture chooser; nothing is open between choices here.
    void unload() {}

    QWidget* view() const { return view_; }
    RZEditableImageView* avatarImageView() const { return avatarImageView_; }

    // KTBusinessObjectUpdateDelegate.
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                  const std::string& propertyName,
                                  const std::any& oldValue) override;
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& object) override;
    // RZEditableImageViewDelegate.
    void imageViewChanged() override;

  protected:
    // AvatarLoader.
    AvatarImageView& imageView() const override { return *avatarImageView_; }
    std::weak_ptr<AvatarLoader> weakLoader() override { return weak_from_this(); }
    std::weak_ptr<KTAsyncRequestDelegate> requestDelegate() override { return weak_from_this(); }
    std::weak_ptr<KTBusinessObjectUpdateDelegate> updateDelegate() override {
        return weak_from_this();
    }
    void avatarDidLoad(const std::optional<QImage>& image) override;
    // An avatar of 48 or less keeps its photo at 48 × 48.
    QImage fitted(QImage image) const override;

  private:
    std::int32_t viewStyle_;
    double borderWidth_;
    QPointer<QWidget> view_;
    QPointer<RZEditableImageView> avatarImageView_;
    std::weak_ptr<AvatarViewDelegate> delegate_;
    bool interactionEnabled_ = true;
    ombrel::ui::geometry::Rect desiredFrame_;
};
