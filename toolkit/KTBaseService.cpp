/*
 * Passes delegate changes to the list functions shared with the connectors, and makes the
 * service's queue on demand.
 */
#include "toolkit/KTBaseService.h"

void KTBaseService::addEventDelegate(std::shared_ptr<KTEventDelegate> delegate) {
    kt_detail::addOwnedDelegate(delegates_, std::move(delegate));
}

void KTBaseService::removeEventDelegate(const KTEventDelegate* delegate) {
    kt_detail::removeOwnedDelegate(delegates_, delegate);
}

platform::SerialQueue& KTBaseService::operationsQueue() {
    // Later calls return the same queue, which lives as long as the service; first calls from two
    // threads must not overlap.
    if (!operationsQueue_) {
        operationsQueue_ = std::make_unique<platform::SerialQueue>("KTBaseService");
    }
    return *operationsQueue_;
}
