#include "core/managers/ConferenceDelegateList.h"

void ConferenceDelegateList::addDelegate(const std::weak_ptr<ConferenceManagerDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegates_.add(delegate);
}

void ConferenceDelegateList::removeDelegate(const ConferenceManagerDelegate* delegate) {
    std::lock_guard lock(mutex_);
    delegates_.remove(delegate);
}

std::vector<std::shared_ptr<ConferenceManagerDelegate>> ConferenceDelegateList::delegates() const {
    std::lock_guard lock(mutex_);
    return delegates_.liveMembers();
}

bool ConferenceDelegateList::contains(const ConferenceManagerDelegate* delegate) const {
    std::lock_guard lock(mutex_);
    return delegates_.contains(delegate);
}

std::size_t ConferenceDelegateList::count() const {
    std::lock_guard lock(mutex_);
    return delegates_.size();
}
