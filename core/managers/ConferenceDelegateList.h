#pragma once

#include "core/managers/ConferenceManaging.h"
#include "core/managers/ManagerDelegates.h"
#include "platform/di/Container.h"

#include <cstddef>
#include <memory>
#include <vector>

// Records who registers with the conference manager: the container's binding of
// ConferenceManaging until the conference manager itself exists. One shared instance.
class ConferenceDelegateList : public ConferenceManaging {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    void addDelegate(const std::weak_ptr<ConferenceManagerDelegate>& delegate) override;
    void removeDelegate(const ConferenceManagerDelegate* delegate) override;

    // The delegates still alive, in the order they registered.
    std::vector<std::shared_ptr<ConferenceManagerDelegate>> delegates() const;
    bool contains(const ConferenceManagerDelegate* delegate) const;
    std::size_t count() const;

  private:
    ManagerDelegates<ConferenceManagerDelegate> delegates_;
};
