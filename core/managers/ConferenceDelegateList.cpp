/*
 * Passes each registration and query on to one ManagerDelegates list, which holds its observers
 * weakly, so being registered here does not keep a delegate alive.
 */
#include "core/managers/ConferenceDelegateList.h"

void ConferenceDelegateList::addDelegate(const std::weak_ptr<ConferenceManagerDelegate>& delegate) {
    delegates_.add(delegate);
}

void ConferenceDelegateList::removeDelegate(const ConferenceManagerDelegate* delegate) {
    delegates_.remove(delegate);
}

std::vector<std::shared_ptr<ConferenceManagerDelegate>> ConferenceDelegateList::delegates() const {
    return delegates_.live();
}

bool ConferenceDelegateList::contains(const ConferenceManagerDelegate* delegate) const {
    return delegates_.contains(delegate);
}

std::size_t ConferenceDelegateList::count() const {
    return delegates_.count();
}
