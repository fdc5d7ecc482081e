#pragma once

#include "core/managers/FlushingManager.h"
#include "core/model/ContactEvent.h"
#include "core/model/Event.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/EventRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <memory>

// Applies the feed's pushes to the cached events, and the answers to contact
// requests to the cached contact events; empties both caches when the main
// connection closes.
class EventManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<EventManager>& in) {
        in.inherit<BaseManager>();
        in.property("eventRepository", &EventManager::eventRepository);
        in.property("contactEventRepository", &EventManager::contactEventRepository);
        in.factory("eventFactory", &EventManager::eventFactory);
        in.factory("requestedEventFactory", &EventManager::requestedEventFactory);
        in.factory("shortProfileFactory", &EventManager::shortProfileFactory);
    }

    void handleOMEventAddedPushUp(const OMEventAddedPushUp& push);
    void handleOMEventUpdatedPushUp(const OMEventUpdatedPushUp& push);
    void handleOMEventDeletedPushUp(const OMEventDeletedPushUp& push);
    void handleOMOwnContactSubscribedPushUp(const OMOwnContactSubscribedPushUp& push);
    void handleOMOwnContactSubscriptionAcceptedPushUp(
        const OMOwnContactSubscriptionAcceptedPushUp& push);
    void handleOMOwnContactSubscriptionDeclinedPushUp(
        const OMOwnContactSubscriptionDeclinedPushUp& push);
    void handleOMContactSubscriptionAcceptedPushUp(const OMContactSubscriptionAcceptedPushUp& push);

    // Stores the event unless it is none or an event of its member is stored.
    void doAddEvent(const std::shared_ptr<ContactEvent>& event);
    // The event stored under the member's id, whatever its kind; none when absent.
    std::shared_ptr<ContactEvent> doGetRequestedContactEvent(const OptionalGuid& id);
    std::shared_ptr<ContactEvent> doGetReceivedContactEvent(const OptionalGuid& id);

    std::shared_ptr<EventRepository> eventRepository;
    std::shared_ptr<ContactEventRepository> contactEventRepository;
    platform::di::Factory<Event> eventFactory;
    platform::di::Factory<RequestedInAppContactEvent> requestedEventFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {eventRepository, contactEventRepository};
    }

  private:
    // Sets the contact type of the member's stored event, when there is one.
    void markEvent(const std::string& wireId, std::int32_t contactType);
};
