#pragma once

#include "ViewController/Avatar/AvatarImageView.h"
#include "ViewController/Avatar/AvatarLoader.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Geometry/Rect.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct AvatarLoadedResult;
class Contact;
class ShortProfile;

// Told of the presence the avatar shows, and of the images it loads (none while a
// download runs).
class AvatarStatusDelegate {
  public:
    virtual ~AvatarStatusDelegate() = default;
    virtual void updateDelegatePresence(std::int32_t presence) = 0;
    virtual void avatarDidLoad(const std::optional<QImage>& /*image*/) {}
};

// A small avatar with a presence bar along its right edge: a user's photo, the
// user's initials or a number. Despite its name it is a view; it takes its request
// results itself. As a widget it belongs to its superview, but the core reaches it
// as a delegate, so it is owned by a std::shared_ptr: its owner takes it out of its
// superview before letting it go, and a superview holding one must not delete it.
// Main thread, but loadAvatarView may be called anywhere.
class AvatarStatusViewController : public NSViewColor,
                                   public KTAsyncRequestDelegate,
                                   public KTBusinessObjectUpdateDelegate,
                                   public AvatarLoader,
                                   public std::enable_shared_from_this<AvatarStatusViewController> {
    Q_OBJECT

  public:
    // initWithFrame:, in the superview's coordinates.
    explicit AvatarStatusViewController(const QRect& frame, QWidget* parent = nullptr);
    ~AvatarStatusViewController() override;

    static QColor colorForPresence(std::int32_t presence);

    void setContact(std::shared_ptr<Contact> contact);
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    void updatePresence(std::int32_t presence);
    void setNumber(unsigned int count);
    void loadThumbnailAvatarView();
    void loadInitialsWithProfile(const std::shared_ptr<ShortProfile>& profile) override;
    void setDelegate(std::weak_ptr<AvatarStatusDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setDesiredFrame(const ombrel::ui::geometry::Rect& frame) { desiredFrame_ = frame; }
    const ombrel::ui::geometry::Rect& desiredFrame() const { return desiredFrame_; }

    NSViewColor* statusView() const { return statusView_; }
    AvatarImageView* avatarImageView() const { return avatarImageView_; }

    // KTAsyncRequestDelegate.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;
    // KTBusinessObjectUpdateDelegate.
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                  const std::string& propertyName,
                                  const std::any& oldValue) override;
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& object) override;

  protected:
    // AvatarLoader.
    AvatarImageView& imageView() const override { return *avatarImageView_; }
    std::weak_ptr<AvatarLoader> weakLoader() override { return weak_from_this(); }
    std::weak_ptr<KTAsyncRequestDelegate> requestDelegate() override { return weak_from_this(); }
    std::weak_ptr<KTBusinessObjectUpdateDelegate> updateDelegate() override {
        return weak_from_this();
    }
    void avatarDidLoad(const std::optional<QImage>& image) override;
    void downloadStarted() override { avatarDidLoad(std::nullopt); }

  private:
    std::int32_t contactPresence() const;

    QPointer<AvatarImageView> avatarImageView_;
    QPointer<NSViewColor> statusView_;
    std::shared_ptr<Contact> contact_;
    std::weak_ptr<AvatarStatusDelegate> delegate_;
    QImage defaultImage_;
    ombrel::ui::geometry::Rect desiredFrame_;
};
