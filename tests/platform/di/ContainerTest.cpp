/*
 * Tests the container on one thread: how long objects live, how interfaces are bound, how
 * properties are filled, set-up hooks, lookup by name, and cycles. A lookup makes the object,
 * fills its declared properties by further lookups, then runs its hook, so one call can build a
 * whole chain. Most tests use a container of their own; those that replace the process-wide
 * default put the former one back. The two hooks defined first need both the managers and the
 * aggregator as complete types.
 */
#include "platform/di/Container.h"
#include "tests/platform/di/ContainerTestClasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// The aggregator property must be filled before this hook runs, or the pointer is null here. The
// object is fully constructed by then, so name() reaches the subclass.
void BaseManager::awakeFromContainer() {
    aggregator->subscribers.push_back(name());
}

// Each lookup finishes a manager, hook included, before the next line runs, so this order is also
// the order in which the managers subscribe.
void PushAggregator::awakeFromContainer(platform::di::Container& container) {
    managers.push_back(container.object<ContactManager>());
    managers.push_back(container.object<ConferenceManager>());
}

namespace {

using platform::di::Container;
using platform::di::CycleError;
using platform::di::MissingBindingError;
using platform::di::Scope;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ContainerTest, SharedInstancesAreOneObjectAndOthersAreNewAtEachLookup) {
    Container container;
    container.registerClass<RequestHandlerFactory>(Scope::Shared);
    container.registerClass<RequestDispatcher>(Scope::PerLookup);
    // Needed by the dispatcher rows: a dispatcher needs a RequestProcessor, which in turn needs
    // this interface.
    container.bind<RequestHandlerFactoring, RequestHandlerFactory>();

    struct Case {
        const char* what;
        // Erasing the type to void lets one table hold lookups of unrelated classes; comparing the
        // pointers still tells whether they are one object.
        std::function<std::shared_ptr<void>()> lookup;
        bool same;
    };
    const Case cases[] = {
        {"registered shared", [&] { return container.object<RequestHandlerFactory>(); }, true},
        {"registered per lookup", [&] { return container.object<RequestDispatcher>(); }, false},
        {"registers itself shared", [&] { return container.object<SharedCounter>(); }, true},
        {"registers itself per lookup", [&] { return container.object<RequestExecutor>(); }, false},
        {"never registered", [&] { return container.object<PlainValue>(); }, false},
        {"scope inherited from the base", [&] { return container.object<AccountService>(); },
         false},
    };
    for (const Case& c : cases) {
        // The first object stays alive while the second is made. Were it released, the second
        // could land at the same address and look like the same object.
        auto first = c.lookup();
        auto second = c.lookup();
        ASSERT_NE(first, nullptr) << c.what;
        EXPECT_EQ(first == second, c.same) << c.what;
    }
    EXPECT_TRUE(container.isRegistered<SharedCounter>()) << "registered on first use";
}

TEST(ContainerTest, InterfaceLookupGivesTheBoundImplementationWithItsScope) {
    Container container;
    container.registerClass<RequestHandlerFactory>(Scope::Shared);
    // The extra parentheses keep the macro from splitting the template arguments at their comma.
    ASSERT_TRUE((container.bind<RequestHandlerFactoring, RequestHandlerFactory>()));

    auto byInterface = container.object<RequestHandlerFactoring>();
    EXPECT_EQ(byInterface->kind(), "factory");
    // The binding leads to the class's own registration, so both ways in reach the one shared
    // object.
    EXPECT_EQ(byInterface, container.object<RequestHandlerFactory>());
}

TEST(ContainerTest, MissingBindingIsAProgrammingErrorNamingProtocolAndProperty) {
    Container container;
    try {
        // The processor itself can be made; the failure comes while its property is filled, so the
        // message names both the interface and the property.
        container.object<RequestProcessor>();
        FAIL() << "an unbound interface must not be filled";
    } catch (const MissingBindingError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot find an instance that is bound to the protocol "
                     "'RequestHandlerFactoring' to assign to the property 'requestHandlerFactory'");
        EXPECT_EQ(error.protocolName(), "RequestHandlerFactoring");
        EXPECT_EQ(error.propertyName(), "requestHandlerFactory");
    }
    try {
        // Asked for directly, the interface has no property waiting for it: the message stops
        // after the protocol and propertyName() is empty.
        container.object<RequestHandlerFactoring>();
        FAIL() << "an unbound interface has no object";
    } catch (const MissingBindingError& error) {
        EXPECT_STREQ(
            error.what(),
            "Cannot find an instance that is bound to the protocol 'RequestHandlerFactoring'");
        EXPECT_EQ(error.propertyName(), "");
    }
}

TEST(ContainerTest, DeclaredPropertiesAreFilledByTypeBeforeTheSetUpHook) {
    Container container;
    container.bind<RequestHandlerFactoring, RequestHandlerFactory>();

    auto processor = container.object<RequestProcessor>();
    ASSERT_NE(processor->requestHandlerFactory, nullptr);
    EXPECT_EQ(processor->requestHandlerFactory->kind(), "factory");
    EXPECT_TRUE(processor->awoken);

    auto dispatcher = container.object<RequestDispatcher>();
    ASSERT_NE(dispatcher->requestProcessor, nullptr);
    // RequestProcessor has no scope and no registration, so the second dispatcher's lookup makes
    // another one.
    EXPECT_NE(dispatcher->requestProcessor, container.object<RequestDispatcher>()->requestProcessor)
        << "every dispatcher has a processor of its own";
}

TEST(ContainerTest, SubclassesInheritAndExtendTheirBasesNeeds) {
    Container container;
    // Used only through the dispatcher factory below, whose dispatchers need a processor and so
    // this interface; the services' direct needs do without it.
    container.bind<RequestHandlerFactoring, RequestHandlerFactory>();

    auto account = container.object<AccountService>();
    EXPECT_NE(account->executor(), nullptr) << "inherited without a declaration of its own";

    auto audio = container.object<AudioService>();
    EXPECT_NE(audio->executor(), nullptr);
    // The counter is shared, so the one injected is the one a lookup returns.
    EXPECT_EQ(audio->counter, container.object<SharedCounter>());
    ASSERT_TRUE(audio->dispatcherFactory);
    auto first = audio->dispatcherFactory();
    auto second = audio->dispatcherFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second) << "a factory makes a new object at each call";
    // MessagingService says PerLookup and AudioService says Shared; the two lookups agree only if
    // the nearer declaration is used.
    EXPECT_EQ(audio, container.object<AudioService>()) << "its own scope beats the base's";
}

TEST(ContainerTest, NeedsOfABaseAtAnOffsetFillThatBase) {
    Container container;
    container.bind<RequestHandlerFactoring, RequestHandlerFactory>();
    // Labelled comes first in the object, so the AudioService part starts further in. Its members
    // are filled correctly only if the pointer is adjusted to that base; otherwise the writes
    // would land elsewhere in the object.
    auto service = container.object<LabelledAudioService>();
    EXPECT_NE(service->executor(), nullptr);
    // The counter is declared twice, by the base and again as "ownCounter". Both fill the same
    // member with the same shared object.
    EXPECT_EQ(service->counter, container.object<SharedCounter>());
    ASSERT_TRUE(service->dispatcherFactory);
    EXPECT_NE(service->dispatcherFactory(), nullptr);
    EXPECT_EQ(service->label, "labelled") << "the other base is left as it was";
}

TEST(ContainerTest, ObjectMadeElsewhereAsksForItsProperties) {
    Container container;
    container.bind<RequestHandlerFactoring, RequestHandlerFactory>();
    // Lives on the stack and was not made by the container, which fills its properties in place.
    RequestDispatcher screenLike;
    container.injectProperties(screenLike);
    EXPECT_NE(screenLike.requestProcessor, nullptr);

    PlainValue nothingDeclared;
    container.injectProperties(nothingDeclared);  // no lookup, no error
}

TEST(ContainerTest, ClassesAreFoundByNameThroughTheirBase) {
    Container container;
    // Lookup by name can only find classes listed beforehand. NotAnObjectHandler can be listed
    // although it lacks the Object base; the error comes when it is looked up.
    container.registerClasses<LoginHandler, NotAnObjectHandler>();

    auto handler = container.objectNamed<RequestHandler>("LoginHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->handles(), "LoginRequest");
    EXPECT_NE(handler, container.objectNamed<RequestHandler>("LoginHandler"))
        << "handlers are made anew at each lookup";
    EXPECT_NE(container.objectNamed("LoginHandler"), nullptr);

    // An unknown name gives null, so callers can test for it. A known name whose class does not
    // fit throws: one class here is no Object, and the other is an Object but not the base asked
    // for.
    EXPECT_EQ(container.objectNamed<RequestHandler>("SearchFacebookFriendsHandler"), nullptr);
    EXPECT_THROW(container.objectNamed<RequestHandler>("NotAnObjectHandler"),
                 platform::di::ContainerError);
    EXPECT_THROW(container.objectNamed<BaseManager>("LoginHandler"), platform::di::ContainerError)
        << "a handler is no manager";
}

TEST(ContainerTest, FirstRegistrationHoldsSoTestsCanPutInStandIns) {
    Container container;
    auto standIn = std::make_shared<SharedCounter>();
    ASSERT_TRUE(container.registerInstance(standIn));
    EXPECT_FALSE(container.registerClass<SharedCounter>(Scope::Shared));
    EXPECT_EQ(container.object<SharedCounter>(), standIn);
}

TEST(ContainerTest, MakerBuildsWhatCannotBeMadeByDefault) {
    struct NeedsArgument {
        explicit NeedsArgument(int value) : value(value) {}
        int value;
    };
    Container container;
    // Without a default constructor the container cannot make this class by itself; the maker
    // supplies the argument.
    container.registerClass<NeedsArgument>(
        Scope::PerLookup, [](Container&) { return std::make_shared<NeedsArgument>(10001); });
    EXPECT_EQ(container.object<NeedsArgument>()->value, 10001);
}

TEST(ContainerTest, SharedInstanceIsHandedOutWhileItsSetUpHookRuns) {
    auto container = std::make_shared<Container>();
    auto previous = Container::setDefault(container);

    // This one lookup runs the whole chain. The aggregator's hook asks for ContactManager, whose
    // property needs the aggregator, so the container must hand out the object whose hook is still
    // running. The manager's hook then subscribes, and ConferenceManager follows the same way.
    // Held back until its hook had ended, the aggregator could never be finished.
    auto aggregator = container->object<PushAggregator>();
    EXPECT_THAT(aggregator->subscribers, ElementsAre("ContactManager", "ConferenceManager"));
    for (const auto& manager : aggregator->managers) {
        EXPECT_EQ(manager->aggregator, aggregator) << manager->name();
    }
    // The lookup inside the hook left the manager in the container, so a later one finds the same
    // object.
    EXPECT_EQ(container->object<ContactManager>(), aggregator->managers[0]);

    // The managers and the aggregator hold each other for the life of the process;
    // break the loop so the test leaves nothing behind.
    aggregator->managers.clear();
    // The container still holds the shared managers, so these lookups return the same objects
    // rather than new ones.
    container->object<ContactManager>()->aggregator.reset();
    container->object<ConferenceManager>()->aggregator.reset();
    Container::setDefault(previous);
}

// Keeps the container that made it.
struct ContainerKeeper {
    static constexpr Scope kContainerScope = Scope::Shared;
    // Keeps only the address, for comparison; the container is not owned and must outlive any use
    // of it.
    void awakeFromContainer(Container& container) { madeBy = &container; }
    Container* madeBy = nullptr;
};

// Has no scope, so each lookup gives a new object with awoken false, and true can only come from
// its hook.
struct PlainHook {
    void awakeFromContainer() { awoken = true; }
    bool awoken = false;
};

TEST(ContainerTest, SetUpHookIsGivenTheContainerThatMadeTheObject) {
    Container first;
    Container second;
    EXPECT_EQ(first.object<ContainerKeeper>()->madeBy, &first);
    EXPECT_EQ(second.object<ContainerKeeper>()->madeBy, &second);
    // Shared means one object in each container, not one in the process.
    EXPECT_NE(first.object<ContainerKeeper>(), second.object<ContainerKeeper>());
    EXPECT_TRUE(second.object<PlainHook>()->awoken) << "a hook without the argument runs too";
}

TEST(ContainerTest, TrueCycleIsAnErrorNamingItAndLeavesTheContainerUsable) {
    Container container;
    // The second round must fail with the same path. Traces of the first attempt left in the
    // container could lengthen the path or hand out a half-made object.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            container.object<CycleA>();
            FAIL() << "a cycle cannot be made";
        } catch (const CycleError& error) {
            EXPECT_THAT(error.what(), HasSubstr("CycleA -> CycleB -> CycleA")) << attempt;
        }
    }
    // Has no shared scope, so there is no single instance to recognise: the cycle must be seen
    // from the class being asked for again while it is being made.
    EXPECT_THROW(container.object<SelfNeedingHandler>(), CycleError);
    EXPECT_NE(container.object<SharedCounter>(), nullptr);
}

TEST(ContainerTest, DefaultContainerIsOneUntilReplaced) {
    auto first = Container::defaultContainer();
    EXPECT_EQ(first, Container::defaultContainer());
    auto own = std::make_shared<Container>();
    // Replacing returns the former default, which the last line puts back so that other tests find
    // it unchanged.
    EXPECT_EQ(Container::setDefault(own), first);
    EXPECT_EQ(Container::defaultContainer(), own);
    Container::setDefault(first);
}

}  // namespace
