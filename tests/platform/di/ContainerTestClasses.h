#pragma once

// Small classes shaped like the core's: services, managers, handlers and the
// interfaces they are reached through. Global, like the core classes, so their
// names are the plain class names.

#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/di/Object.h"

#include <memory>
#include <string>
#include <vector>

// Registered by nobody: made anew at each lookup.
class PlainValue {};

class SharedCounter {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
};

class RequestExecutor {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
};

class RequestHandlerFactoring {
  public:
    virtual ~RequestHandlerFactoring() = default;
    virtual std::string kind() const = 0;
};

class RequestHandlerFactory : public RequestHandlerFactoring {
  public:
    std::string kind() const override { return "factory"; }
};

class RequestProcessor {
  public:
    static void declareInjections(platform::di::Injections<RequestProcessor>& in) {
        in.property("requestHandlerFactory", &RequestProcessor::requestHandlerFactory);
    }
    void awakeFromContainer() { awoken = true; }

    std::shared_ptr<RequestHandlerFactoring> requestHandlerFactory;
    bool awoken = false;
};

class RequestDispatcher {
  public:
    static void declareInjections(platform::di::Injections<RequestDispatcher>& in) {
        in.property("requestProcessor", &RequestDispatcher::requestProcessor);
    }
    std::shared_ptr<RequestProcessor> requestProcessor;
};

class MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<MessagingService>& in) {
        in.property("executor", &MessagingService::executor_);
    }
    const std::shared_ptr<RequestExecutor>& executor() const { return executor_; }

  private:
    std::shared_ptr<RequestExecutor> executor_;
};

// Declares nothing itself: inherits the base's needs and scope.
class AccountService : public MessagingService {};

class AudioService : public MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<AudioService>& in) {
        in.inherit<MessagingService>();
        in.property("counter", &AudioService::counter);
        in.factory("dispatcherFactory", &AudioService::dispatcherFactory);
    }
    std::shared_ptr<SharedCounter> counter;
    platform::di::Factory<RequestDispatcher> dispatcherFactory;
};

// Its needs live in its second base, two levels up, at an offset from the start of the
// object; one is named by the base's member.
class Labelled {
  public:
    virtual ~Labelled() = default;
    std::string label = "labelled";
};

class LabelledAudioService : public Labelled, public AudioService {
  public:
    static void declareInjections(platform::di::Injections<LabelledAudioService>& in) {
        in.inherit<AudioService>();
        in.property("ownCounter", &LabelledAudioService::counter);
    }
};

class RequestHandler : public platform::di::Object {
  public:
    virtual std::string handles() const = 0;
};

class LoginHandler : public RequestHandler {
  public:
    std::string handles() const override { return "LoginRequest"; }
};

class NotAnObjectHandler {};

// The push aggregator looks up the managers from its set-up hook; each manager
// needs the aggregator and subscribes to it from its own set-up hook.
class PushAggregator;

class BaseManager {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<BaseManager>& in) {
        in.property("aggregator", &BaseManager::aggregator);
    }
    void awakeFromContainer();
    virtual ~BaseManager() = default;
    virtual std::string name() const = 0;

    std::shared_ptr<PushAggregator> aggregator;
};

class ContactManager : public BaseManager {
  public:
    std::string name() const override { return "ContactManager"; }
};

class ConferenceManager : public BaseManager {
  public:
    std::string name() const override { return "ConferenceManager"; }
};

class PushAggregator {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    // Makes the managers from the container that made the aggregator.
    void awakeFromContainer(platform::di::Container& container);

    std::vector<std::string> subscribers;
    std::vector<std::shared_ptr<BaseManager>> managers;
};

// A true cycle: each needs the other before it can be made.
class CycleB;
class CycleA {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<CycleA>& in) {
        in.property("b", &CycleA::b);
    }
    std::shared_ptr<CycleB> b;
};
class CycleB {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<CycleB>& in) {
        in.property("a", &CycleB::a);
    }
    std::shared_ptr<CycleA> a;
};

class SelfNeedingHandler {
  public:
    static void declareInjections(platform::di::Injections<SelfNeedingHandler>& in) {
        in.property("again", &SelfNeedingHandler::again);
    }
    std::shared_ptr<SelfNeedingHandler> again;
};
