/*
 * Reports property changes of a model object to its update delegates through jobs on the main
 * queue. A setter's change passes a thread check in debug builds and then reportChange, which
 * drops it during a batch or when the name is not observed. What remains goes to
 * queueForEachDelegate, which copies the delegate list and hands it to the queue helper;
 * commitUpdate and notifyUpdateOnProperty go straight to that step. The identifier and the
 * delegate list have a mutex each, and the batch flag is atomic.
 */
#include "toolkit/KTBusinessObject.h"

#include "platform/log/Log.h"
#include "toolkit/KTIdentifierFactory.h"
#include "toolkit/KTMainQueueDelivery.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::string_view kTag = "KTBusinessObject";

}  // namespace

std::string describeIdentifier(const KTIdentifierValue& identifier) {
    if (const auto* number = std::get_if<std::int64_t>(&identifier)) {
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&identifier)) {
        return *text;
    }
    return "(none)";
}

const KTClassInfo& KTBusinessObject::classInfo() {
    static const KTClassInfo info("KTBusinessObject", nullptr, {});
    return info;
}

KTIdentifierValue KTBusinessObject::identifier() {
    // The test and the assignment share one lock, so two threads that ask first at the same moment
    // get the same number.
    std::lock_guard lock(identifierMutex_);
    if (std::holds_alternative<std::monostate>(identifier_)) {
        identifier_ = KTIdentifierFactory::createNumberIdentifier();
    }
    return identifier_;
}

void KTBusinessObject::setIdentifier(KTIdentifierValue identifier) {
    std::lock_guard lock(identifierMutex_);
    identifier_ = std::move(identifier);
}

void KTBusinessObject::beginUpdate() {
    inTransaction_.store(true);
}

void KTBusinessObject::commitUpdate() {
    // The exchange reads and clears the flag in one step, so two commits racing to end one batch
    // give one notification and one warning.
    if (!inTransaction_.exchange(false)) {
        platform::log::warning(kTag, "KTBusinessObject : " + description() +
                                         " did receive a commitUpdate without receiving "
                                         "beginUpdate, ignoring it");
        return;
    }
    queueForEachDelegate([](KTBusinessObjectUpdateDelegate& delegate,
                            const std::shared_ptr<KTBusinessObject>& object) {
        delegate.objectHadMultiplePropertiesUpdated(object);
    });
}

void KTBusinessObject::commitSilentUpdate() {
    inTransaction_.store(false);
}

void KTBusinessObject::notifyUpdateOnProperty(const std::string& name) {
    queueForEachDelegate([name](KTBusinessObjectUpdateDelegate& delegate,
                                const std::shared_ptr<KTBusinessObject>& object) {
        delegate.objectHadPropertyUpdated(object, name, std::any());
    });
}

void KTBusinessObject::checkChangeIsOnTheMainThread(std::string_view name) {
    std::shared_ptr<platform::MainQueue> mainQueue = platform::MainQueue::installed();
    if (!mainQueue || mainQueue->isMainThread() || !isObserved(name)) {
        return;
    }
    {
        std::lock_guard lock(delegatesMutex_);
        if (delegates_.empty()) {
            return;
        }
    }
    // From setProperty this is thrown before the field is assigned, so the old value stays. A
    // setter that calls propertyDidChange has already stored its value.
    throw std::logic_error("KTBusinessObject : " + objectClassInfo().name() + "." +
                           std::string(name) + " changed off the main thread while it is observed");
}

void KTBusinessObject::propertyDidChange(std::string_view name, std::any oldValue) {
#ifndef NDEBUG
    checkChangeIsOnTheMainThread(name);
#endif
    reportChange(name, std::move(oldValue));
}

void KTBusinessObject::reportChange(std::string_view name, std::any oldValue) {
    // Changes in a batch are dropped, not collected: after beginUpdate, setNickname and setStatus,
    // commitUpdate makes one call per delegate that carries neither names nor old values.
    if (inTransaction_.load() || !isObserved(name)) {
        return;
    }
    // The job can run after this call has returned, so it takes its own copy of the name instead
    // of the string_view.
    queueForEachDelegate([name = std::string(name), oldValue = std::move(oldValue)](
                             KTBusinessObjectUpdateDelegate& delegate,
                             const std::shared_ptr<KTBusinessObject>& object) {
        delegate.objectHadPropertyUpdated(object, name, oldValue);
    });
}

bool KTBusinessObject::isObserved(std::string_view name) const {
    // Built at the first check and not in the constructor, where the virtual calls would not reach
    // the subclass. With nickname and status declared and status excluded, observed_ holds
    // nickname alone. It does not change afterwards, so the search below needs no lock.
    std::call_once(observedOnce_, [this] {
        std::vector<std::string> declared =
            KTReflection::allKeysWithBaseClass(*this, KTBusinessObject::classInfo());
        std::vector<std::string> excluded = excludedKeyPathForUpdate();
        std::erase_if(declared, [&excluded](const std::string& key) {
            return std::find(excluded.begin(), excluded.end(), key) != excluded.end();
        });
        observed_ = std::move(declared);
    });
    return std::find(observed_.begin(), observed_.end(), name) != observed_.end();
}

void KTBusinessObject::queueForEachDelegate(
    const std::function<void(KTBusinessObjectUpdateDelegate&,
                             const std::shared_ptr<KTBusinessObject>&)>& call) {
    std::vector<std::weak_ptr<KTBusinessObjectUpdateDelegate>> targets;
    {
        std::lock_guard lock(delegatesMutex_);
        targets = delegates_.snapshot();
    }
    // Only an object owned by a shared_ptr can be kept alive by its jobs; changes
    // made while it is still being built have nobody to tell.
    queueForEachDelegateOnMainQueue(std::move(targets), weak_from_this().lock(), call);
}

void KTBusinessObject::addDelegate(const std::weak_ptr<KTBusinessObjectUpdateDelegate>& delegate) {
    std::lock_guard lock(delegatesMutex_);
    delegates_.add(delegate);
}

void KTBusinessObject::removeDelegate(const KTBusinessObjectUpdateDelegate* delegate) {
    std::lock_guard lock(delegatesMutex_);
    delegates_.remove(delegate);
}

std::vector<std::weak_ptr<KTBusinessObjectUpdateDelegate>> KTBusinessObject::delegates() const {
    std::lock_guard lock(delegatesMutex_);
    return delegates_.snapshot();
}

void KTBusinessObject::setDelegates(
    const std::vector<std::weak_ptr<KTBusinessObjectUpdateDelegate>>& delegates) {
    std::lock_guard lock(delegatesMutex_);
    delegates_.clear();
    for (const auto& delegate : delegates) {
        delegates_.add(delegate);
    }
}

// Asking for the identifier assigns one where none is set, so even a log line can use up a number
// of the counter.
std::string KTBusinessObject::description() {
    return "<" + objectClassInfo().name() + ": " + describeIdentifier(identifier()) + ">";
}
