/*
 * Checks how a KTBusinessObject reports changes to its delegates. A setter goes through
 * setProperty(), which stores the value and queues a report with the old one; the delegates hear
 * of it when the main queue is drained. Batches replace the single reports by one, or by none if
 * committed silently. The test classes below give the reports a chain of classes to work on, and
 * the recording delegates keep what arrived, so a test acts, drains and then compares.
 */
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "toolkit/KTBusinessObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A business object with three declared properties, one of which, `service`, is excluded from
// reports. Its setters pass the property's name, the field and the new value to setProperty(); the
// name is what the delegates receive.
class TestContact : public KTBusinessObject {
  public:
    static const KTClassInfo& classInfo() {
        // A local static, built once on first use. Naming the base's info in the initialiser makes
        // sure that the base's is built first.
        static const KTClassInfo info("TestContact", &KTBusinessObject::classInfo(),
                                      {"nickname", "status", "service"});
        return info;
    }
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    std::vector<std::string> excludedKeyPathForUpdate() const override {
        // Adds to the base's list instead of replacing it, so that whatever the base excludes
        // stays excluded.
        std::vector<std::string> excluded = KTBusinessObject::excludedKeyPathForUpdate();
        excluded.push_back("service");
        return excluded;
    }

    void setNickname(std::optional<std::string> nickname) {
        setProperty("nickname", nickname_, std::move(nickname));
    }
    void setStatus(int status) { setProperty("status", status_, status); }
    void setService(std::string service) { setProperty("service", service_, std::move(service)); }
    // A field changed without its setter.
    void setStatusQuietly(int status) { status_ = status; }

  private:
    std::optional<std::string> nickname_;
    int status_ = 0;
    std::string service_;
};

// A subclass of a subclass: its own properties and its base's are observed.
class TestFavourite : public TestContact {
  public:
    static const KTClassInfo& classInfo() {
        // Lists only what this class adds; the link to TestContact's info brings in the rest.
        static const KTClassInfo info("TestFavourite", &TestContact::classInfo(), {"rank"});
        return info;
    }
    // Without this override the object would present itself with TestContact's info, and `rank`
    // would be missing from its keys.
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    void setRank(int rank) { setProperty("rank", rank_, rank); }

  private:
    int rank_ = 0;
};

// Classes whose properties are each declared once, in a list.
#define TEST_MEETING_PROPERTIES(X) \
    X(std::string, title, Title)   \
    X(int, unread, Unread)

class TestMeeting : public KTBusinessObject {
    // Each row of the list gives a type, the field's name and its capitalised form: `title` names
    // the getter and the reported property, `Title` ends the setter's name, setTitle().
    KT_BUSINESS_OBJECT(TestMeeting, KTBusinessObject, TEST_MEETING_PROPERTIES)
};

#define TEST_SCHEDULED_MEETING_PROPERTIES(X) X(std::int64_t, startTime, StartTime)

class TestScheduledMeeting : public TestMeeting {
    // Names its direct base, so that the chain of class infos runs through TestMeeting and
    // includes its two properties.
    KT_BUSINESS_OBJECT(TestScheduledMeeting, TestMeeting, TEST_SCHEDULED_MEETING_PROPERTIES)
};

// One delegate callback as it arrived. For "multiple" the property and the old value stay empty,
// since that callback carries neither.
struct Call {
    std::string kind;  // "property" or "multiple"
    std::string property;
    // Holds the field's own type, which any_cast must name exactly: std::optional<std::string> for
    // `nickname`, int for `status`.
    std::any oldValue;
    bool onMainThread;
};

// Keeps the callbacks in the order of arrival, each with the thread it came on. It has no lock:
// the tests read `calls` on the thread that drains the queue.
class RecordingDelegate : public KTBusinessObjectUpdateDelegate {
  public:
    explicit RecordingDelegate(platform::MainQueue& queue) : queue_(queue) {}
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>&,
                                  const std::string& property, const std::any& oldValue) override {
        calls.push_back({"property", property, oldValue, queue_.isMainThread()});
    }
    void objectHadMultiplePropertiesUpdated(const std::shared_ptr<KTBusinessObject>&) override {
        calls.push_back({"multiple", "", {}, queue_.isMainThread()});
    }
    std::vector<Call> calls;

  private:
    platform::MainQueue& queue_;
};

// Leaves out the batch callback.
class SingleChangeDelegate : public KTBusinessObjectUpdateDelegate {
  public:
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>&, const std::string&,
                                  const std::any&) override {
        ++changes;
    }
    int changes = 0;
};

class BusinessObjectTest : public ::testing::Test {
  protected:
    // Two delegates, so that a test can compare what each is told. The default log sinks stay off
    // until TearDown(), as some tests provoke log lines on purpose.
    void SetUp() override {
        platform::log::setDefaultSinksEnabled(false);
        contact_->addDelegate(first_);
        contact_->addDelegate(second_);
    }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }

    // Must stay the first member: the delegates below take a reference to its queue when they are
    // built, and members are destroyed in reverse order.
    platform::ScopedMainQueue main_;
    std::shared_ptr<TestContact> contact_ = std::make_shared<TestContact>();
    std::shared_ptr<RecordingDelegate> first_ = std::make_shared<RecordingDelegate>(main_.queue());
    std::shared_ptr<RecordingDelegate> second_ = std::make_shared<RecordingDelegate>(main_.queue());
};

TEST_F(BusinessObjectTest, EachSetterCallReachesEveryDelegateLaterOnTheMainThread) {
    contact_->setNickname("ada");
    // The same value again: a setter call is reported without comparing old and new, hence two
    // calls per delegate below.
    contact_->setNickname("ada");
    EXPECT_TRUE(first_->calls.empty()) << "told before the setter returned";

    main_.queue().drain();
    for (const auto& delegate : {first_, second_}) {
        ASSERT_EQ(delegate->calls.size(), 2u);
        EXPECT_EQ(delegate->calls[0].property, "nickname");
        EXPECT_TRUE(delegate->calls[0].onMainThread);
        // The old value of a property that had none is an empty optional, not nothing.
        auto before = std::any_cast<std::optional<std::string>>(delegate->calls[0].oldValue);
        EXPECT_FALSE(before.has_value());
        // The second report carries what the first call stored, although both values were already
        // set when the reports ran.
        EXPECT_EQ(std::any_cast<std::optional<std::string>>(delegate->calls[1].oldValue), "ada");
    }
}

// Runs each case on the same contact and compares the kinds of callback that the first delegate
// got. A case must therefore end with its batch closed, or it would change the result of the next
// one.
TEST_F(BusinessObjectTest, WhatABatchReports) {
    struct Case {
        const char* name;
        std::function<void(TestContact&)> run;
        // The callbacks expected, in order; empty when nothing may be reported.
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"two changes, one commit",
         [](TestContact& c) {
             // Two changes are folded into a single report that names neither property.
             c.beginUpdate();
             c.setNickname("ada");
             c.setStatus(2);
             c.commitUpdate();
         },
         {"multiple"}},
        {"an empty batch",
         [](TestContact& c) {
             // The commit itself is what gets reported, even with no change before it.
             c.beginUpdate();
             c.commitUpdate();
         },
         {"multiple"}},
        {"batches do not nest",
         [](TestContact& c) {
             c.beginUpdate();
             // The second begin has no effect, so the first commit closes the batch. The status
             // change is then reported singly, and the last commit finds no batch and is ignored.
             c.beginUpdate();
             c.commitUpdate();
             c.setStatus(1);
             c.commitUpdate();
         },
         {"multiple", "property"}},
        {"silent commit",
         [](TestContact& c) {
             c.beginUpdate();
             c.setStatus(3);
             // Closes the batch and drops its report, so the status change is never announced.
             c.commitSilentUpdate();
         },
         {}},
        {"commit without begin", [](TestContact& c) { c.commitUpdate(); }, {}},
        {"notify inside a batch",
         [](TestContact& c) {
             c.beginUpdate();
             // An explicit notification is not held back by the open batch, and the silent commit
             // does not take it away.
             c.notifyUpdateOnProperty("switch");
             c.commitSilentUpdate();
         },
         {"property"}},
        {"excluded and quiet changes",
         [](TestContact& c) {
             c.setService("executor");
             // Writes the field directly and so passes by setProperty(), which is where reports
             // start.
             c.setStatusQuietly(4);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_->calls.clear();
        c.run(*contact_);
        // The reports wait in the main queue, so nothing can be compared before it is drained.
        main_.queue().drain();
        std::vector<std::string> kinds;
        for (const Call& call : first_->calls) {
            kinds.push_back(call.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(BusinessObjectTest, CommitWithoutBeginIsLogged) {
    platform::log::ScopedCapture capture;
    // The identifier is part of the object's description, which the expected log line contains.
    contact_->setIdentifier(std::string("C-1"));
    contact_->commitUpdate();
    EXPECT_TRUE(capture.sink().contains(
        "KTBusinessObject : <TestContact: C-1> did receive a commitUpdate without receiving "
        "beginUpdate, ignoring it"));
}

TEST_F(BusinessObjectTest, NotifiedNameNeedNotBeAProperty) {
    // The name is passed on without being looked up in the class info.
    contact_->notifyUpdateOnProperty("networkError");
    main_.queue().drain();
    ASSERT_EQ(first_->calls.size(), 1u);
    EXPECT_EQ(first_->calls[0].property, "networkError");
    // No old value at all, unlike a property whose old value is an empty optional.
    EXPECT_FALSE(first_->calls[0].oldValue.has_value());
}

TEST_F(BusinessObjectTest, PropertiesOfEveryClassInTheChainAreObserved) {
    auto favourite = std::make_shared<TestFavourite>();
    favourite->addDelegate(first_);
    favourite->setRank(1);
    favourite->setStatus(2);
    // TestFavourite inherits the exclusion of `service`, so three setter calls give two reports.
    favourite->setService("repository");
    main_.queue().drain();
    ASSERT_EQ(first_->calls.size(), 2u);
    EXPECT_EQ(first_->calls[0].property, "rank");
    EXPECT_EQ(first_->calls[1].property, "status");
    EXPECT_EQ(KTReflection::allKeys(*favourite), std::vector<std::string>{"rank"});
    // The walk up the chain stops before the class named here, so TestContact's own keys are left
    // out.
    EXPECT_EQ(KTReflection::allKeysWithBaseClass(*favourite, TestContact::classInfo()),
              std::vector<std::string>{"rank"});
}

TEST_F(BusinessObjectTest, IdentifierIsTakenFromTheCounterOnce) {
    auto object = std::make_shared<TestContact>();
    // The first read assigns a number, and later reads must return that same number.
    KTIdentifierValue first = object->identifier();
    ASSERT_TRUE(std::holds_alternative<std::int64_t>(first));
    EXPECT_EQ(object->identifier(), first);
    EXPECT_NE(std::make_shared<TestContact>()->identifier(), first);
    // A set identifier replaces the assigned number and may be a string.
    object->setIdentifier(std::string("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    EXPECT_EQ(object->description(), "<TestContact: 6BA7B810-9DAD-11D1-80B4-00C04FD430C8>");
}

TEST_F(BusinessObjectTest, DelegateListHasNoDuplicatesAndSkipsTheGone) {
    // A separate object, so that the fixture's two delegates are not involved.
    auto object = std::make_shared<TestContact>();
    auto delegate = std::make_shared<SingleChangeDelegate>();
    object->addDelegate(delegate);
    object->addDelegate(delegate);
    // One removal undoes both additions. Had the list kept a duplicate, the change below would
    // still be counted.
    object->removeDelegate(delegate.get());
    object->setStatus(1);
    main_.queue().drain();
    EXPECT_EQ(delegate->changes, 0);

    object->addDelegate(delegate);
    object->beginUpdate();
    object->commitUpdate();  // a delegate without the batch callback gets nothing here
    object->setStatus(2);
    main_.queue().drain();
    // Only the single change counts; the batch before it left this delegate's counter alone.
    EXPECT_EQ(delegate->changes, 1);

    object->setStatus(3);
    // This is the last strong reference, since neither the object's list nor the queued job owns
    // the delegate. The drain below must cope with its absence.
    delegate.reset();  // gone before its job runs: skipped
    main_.queue().drain();

    object->setDelegates({});
    EXPECT_TRUE(object->delegates().empty());
}

TEST_F(BusinessObjectTest, QueuedJobsKeepTheObjectAlive) {
    std::weak_ptr<TestContact> watch = contact_;
    contact_->setStatus(7);
    // Drops the fixture's reference, so the queued job is now what keeps the object alive until
    // the drain.
    contact_.reset();
    EXPECT_FALSE(watch.expired());
    main_.queue().drain();
    EXPECT_TRUE(watch.expired());
    ASSERT_EQ(first_->calls.size(), 1u);
    EXPECT_EQ(std::any_cast<int>(first_->calls[0].oldValue), 0);
}

// Another thread keeps adding and removing short-lived delegates while the main thread makes 200
// changes. The two permanent delegates must still get each change once and in order.
TEST_F(BusinessObjectTest, ChangesArriveInOrderWhileAnotherThreadChangesTheList) {
    constexpr int kChanges = 200;
    std::atomic<bool> done{false};
    std::thread churn([&] {
        while (!done) {
            // Destroyed at the end of each round, so reports may meet a delegate that is already
            // gone.
            auto passer = std::make_shared<SingleChangeDelegate>();
            contact_->addDelegate(passer);
            contact_->removeDelegate(passer.get());
        }
    });
    // The model changes on the main thread.
    for (int i = 1; i <= kChanges; ++i) {
        contact_->setStatus(i);
    }
    // The other thread ends before the drain, so the list no longer changes while the reports are
    // delivered.
    done = true;
    churn.join();
    main_.queue().drain();

    ASSERT_EQ(first_->calls.size(), static_cast<std::size_t>(kChanges));
    for (int i = 0; i < kChanges; ++i) {
        // The setter calls store 1 to 200, so report number i carries the value before it: 0 for
        // the first, 199 for the last.
        EXPECT_EQ(std::any_cast<int>(first_->calls[i].oldValue), i);
        EXPECT_TRUE(first_->calls[i].onMainThread);
    }
    EXPECT_EQ(second_->calls.size(), static_cast<std::size_t>(kChanges));
}

TEST_F(BusinessObjectTest, APropertyDeclaredInTheListHasItsFieldAccessorsAndClassInfo) {
    auto meeting = std::make_shared<TestScheduledMeeting>();
    EXPECT_EQ(meeting->objectClassInfo().name(), "TestScheduledMeeting");
    EXPECT_TRUE(meeting->objectClassInfo().isKindOf(TestMeeting::classInfo()));
    EXPECT_EQ(KTReflection::allKeys(*meeting), std::vector<std::string>{"startTime"});
    // The object's own class comes first, then its base; KTBusinessObject, where the walk ends,
    // adds nothing.
    EXPECT_EQ(KTReflection::allKeysWithBaseClass(*meeting, KTBusinessObject::classInfo()),
              (std::vector<std::string>{"startTime", "title", "unread"}));
    EXPECT_EQ(meeting->unread(), 0) << "fields start value-initialised";

    meeting->addDelegate(first_);
    meeting->setTitle("Weekly");
    meeting->setStartTime(1700000000);
    EXPECT_EQ(meeting->title(), "Weekly");
    EXPECT_EQ(meeting->startTime(), 1700000000);
    main_.queue().drain();
    ASSERT_EQ(first_->calls.size(), 2u);
    EXPECT_EQ(first_->calls[0].property, "title");
    // A plain string field starts empty, so its old value is "" and not an empty optional.
    EXPECT_EQ(std::any_cast<std::string>(first_->calls[0].oldValue), "");
    EXPECT_EQ(first_->calls[1].property, "startTime");
}

TEST_F(BusinessObjectTest, AnObjectNobodyObservesMayBeFilledOnTheThreadThatBuildsIt) {
    auto built = std::make_shared<TestMeeting>();
    // No delegate is attached, so the rule about the main thread does not apply. The join makes
    // the values visible to the checks that follow.
    std::thread handler([&] {
        built->setTitle("From the server");
        built->setUnread(3);
    });
    handler.join();
    EXPECT_EQ(built->title(), "From the server");
    EXPECT_EQ(built->unread(), 3);
}

TEST_F(BusinessObjectTest, AnObservedObjectChangedOffTheMainThreadIsAProgrammingError) {
#ifdef NDEBUG
    GTEST_SKIP() << "the thread rule is checked in debug builds";
#else
    // Stays empty if nothing is thrown, and the search below then fails.
    std::string failure;
    std::thread handler([&] {
        // Caught inside the thread, because an exception that leaves a thread's function ends the
        // program.
        try {
            contact_->setStatus(5);
        } catch (const std::logic_error& error) {
            failure = error.what();
        }
    });
    handler.join();
    // The message must name both the class and the property, so that the offending setter can be
    // found.
    EXPECT_NE(failure.find("TestContact.status changed off the main thread"), std::string::npos)
        << failure;
    main_.queue().drain();
    EXPECT_TRUE(first_->calls.empty()) << "the refused change is not reported";

    // Names that concern no screen are not part of the rule.
    std::thread excluded([&] { contact_->setService("repository"); });
    excluded.join();
#endif
}

}  // namespace
