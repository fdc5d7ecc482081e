#include "Media/bridge/OmbrelMediaDelegate.h"

namespace {

thread_local int notifyDepth = 0;

}  // namespace

void OmbrelMediaDelegate::notify(const std::weak_ptr<OmbrelMediaDelegate>& delegate,
                                 const std::function<void(OmbrelMediaDelegate&)>& call) {
    ++notifyDepth;
    // The strong reference lives inside the marked stretch: if it is the last one,
    // the delegate is destroyed while the thread still counts as delivering.
    if (auto strong = delegate.lock()) {
        call(*strong);
    }
    --notifyDepth;
}

bool OmbrelMediaDelegate::isNotifying() {
    return notifyDepth > 0;
}
