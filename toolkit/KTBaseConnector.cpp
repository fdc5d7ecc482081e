/*
 * Keeps lists of shared delegates in which adding the same object twice has no effect; connectors
 * pass their own list to free functions that services use too.
 */
#include "toolkit/KTBaseConnector.h"

#include <algorithm>

namespace kt_detail {

bool addOwnedDelegate(std::vector<std::shared_ptr<KTEventDelegate>>& list,
                      std::shared_ptr<KTEventDelegate> delegate) {
    // Shared pointers compare by address, so two delegates with equal contents are both kept.
    if (!delegate || std::find(list.begin(), list.end(), delegate) != list.end()) {
        return false;
    }
    list.push_back(std::move(delegate));
    return true;
}

void removeOwnedDelegate(std::vector<std::shared_ptr<KTEventDelegate>>& list,
                         const KTEventDelegate* delegate) {
    // Erasing gives up the list's share, which destroys the delegate if no one else owns it.
    std::erase_if(list, [delegate](const auto& member) { return member.get() == delegate; });
}

}  // namespace kt_detail

void KTBaseConnector::addEventDelegate(std::shared_ptr<KTEventDelegate> delegate) {
    kt_detail::addOwnedDelegate(delegates_, std::move(delegate));
}

void KTBaseConnector::removeEventDelegate(const KTEventDelegate* delegate) {
    kt_detail::removeOwnedDelegate(delegates_, delegate);
}
