#pragma once

#include "core/managers/ConferenceManagerDelegate.h"

#include <memory>

// The registration side of the conference manager, which is all the screens use of
// it: a delegate list that does not keep its members alive. The conference manager
// implements it, and the container binds it to the conference manager.
class ConferenceManaging {
  public:
    virtual ~ConferenceManaging() = default;

    // Adds the delegate unless it is in the list already; one that is gone is not added.
    virtual void addDelegate(const std::weak_ptr<ConferenceManagerDelegate>& delegate) = 0;
    // Removes it by identity, so a delegate may remove itself from its destructor.
    virtual void removeDelegate(const ConferenceManagerDelegate* delegate) = 0;
};
