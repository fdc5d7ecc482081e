/*
 * Runs the connector against a real SQLite file in a temporary folder, from creating and selecting
 * objects to migrating the database version. Single creations are stored at once, while batch work
 * and changed values wait for saveContext. A refused or impossible selection gives std::nullopt,
 * which differs from an empty list. The entity service passes its calls to a connector it does not
 * keep alive. Migration steps run on the main thread, one for each check, and the version reached
 * is kept in the defaults.
 */
#include "TempFolder.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "toolkit/KTCoreDataConnector.h"
#include "toolkit/KTDataUpdateController.h"
#include "toolkit/KTEntityService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using Op = KTComparison::Operator;

class CoreDataConnectorTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }

    // Every call gives the same folder and the same defaults object, so a second connector made
    // with the same name opens the file the first one left.
    KTCoreDataConnector::Settings settings(std::string name = "Store") {
        KTCoreDataConnector::Settings s;
        s.databaseName = std::move(name);
        s.storeDirectory = temp_.path() / "store";
        s.defaults = defaults_;
        return s;
    }
    // Dereferences the optional unchecked, and std::get throws when "name" holds no string, so
    // pass only successful selections whose objects all have a name.
    static std::vector<std::string> names(
        const std::optional<std::vector<std::shared_ptr<KTManagedObject>>>& objects) {
        std::vector<std::string> out;
        for (const auto& object : *objects) {
            out.push_back(std::get<std::string>(object->valueForKey("name")));
        }
        return out;
    }

    // Members are built in this order and destroyed in reverse: the defaults take their path from
    // temp_, and the main queue outlives both.
    platform::ScopedMainQueue main_;
    TempFolder temp_;
    std::shared_ptr<platform::defaults::JsonFileDefaults> defaults_ =
        std::make_shared<platform::defaults::JsonFileDefaults>(temp_.path() / "defaults.json");
};

TEST_F(CoreDataConnectorTest, ObjectsAreSavedSelectedChangedAndDeleted) {
    {
        // The inner scope closes this connector, so the checks after it read what reached the disk
        // and not objects still in memory.
        KTCoreDataConnector store(settings());
        EXPECT_TRUE(store.selectEntity("Contact")->empty());
        store.createObjectWithEntity("Contact",
                                     {{"name", std::string("Grace")}, {"age", std::int64_t{85}}});
        store.createObjectWithEntity("Contact",
                                     {{"name", std::string("Ada")}, {"age", std::int64_t{36}}});
        // A batch object stays pending: it counts as a change, and its id is checked only after
        // saveContext has run.
        auto pending = store.batchCreateObjectWithEntity("Contact");
        // Quotes and a semicolon would end the literal if the value were pasted into the SQL. It
        // has to come back unchanged, and the selection by equality below has to find it.
        pending->setValueForKey("name", std::string("O'Brien\"; DROP TABLE \"Contact"));
        pending->setValueForKey("score", 1.5);
        EXPECT_TRUE(store.hasChanges());
        ASSERT_TRUE(store.saveContext());
        EXPECT_FALSE(store.hasChanges());
        EXPECT_NE(pending->objectId(), 0);
    }
    KTCoreDataConnector store(settings());
    EXPECT_EQ(store.storePath(), temp_.path() / "store" / "Store.sqlite");
    auto sorted = store.selectEntity("Contact", {}, KTSortDescriptor{"name", true});
    EXPECT_EQ(names(sorted),
              (std::vector<std::string>{"Ada", "Grace", "O'Brien\"; DROP TABLE \"Contact"}));
    // Only Grace, at 85, passes: Ada is 36, and the third object has no age to compare.
    auto old =
        store.selectEntity("Contact", {{"age", Op::Greater, std::int64_t{40}}}, std::nullopt);
    EXPECT_EQ(names(old), std::vector<std::string>{"Grace"});
    auto literal = store.selectEntity(
        "Contact", {{"name", Op::Equal, std::string("O'Brien\"; DROP TABLE \"Contact")}},
        std::nullopt);
    ASSERT_EQ(literal->size(), 1u);
    EXPECT_EQ(std::get<double>(literal->front()->valueForKey("score")), 1.5);

    auto ada =
        store.selectEntity("Contact", {{"name", Op::Equal, std::string("Ada")}}, std::nullopt)
            ->front();
    ada->setValueForKey("age", std::int64_t{37});
    ASSERT_TRUE(store.saveContext());
    // No saveContext follows, yet the next selection no longer returns the object, so a single
    // delete takes effect at once.
    store.deleteObject(literal->front());
    auto all = store.selectEntity("Contact", {}, KTSortDescriptor{"age", false});
    EXPECT_EQ(names(all), (std::vector<std::string>{"Grace", "Ada"}));
    EXPECT_EQ(std::get<std::int64_t>(all->back()->valueForKey("age")), 37);
}

// SQL parameters can stand for values but not for table or column names, so a name that is not a
// plain identifier is turned down. Creation then returns null and selection returns std::nullopt.
TEST_F(CoreDataConnectorTest, NamesThatAreNotPlainIdentifiersAreRefused) {
    KTCoreDataConnector store(settings());
    EXPECT_EQ(store.createObjectWithEntity("Contact; DROP TABLE x"), nullptr);
    EXPECT_EQ(store.createObjectWithEntity("Contact", {{"na\"me", std::string("x")}}), nullptr);
    EXPECT_FALSE(store.selectEntity("Contact", {{"a) OR (1", Op::Equal, {}}}, std::nullopt));
    EXPECT_FALSE(store.selectEntity("Contact", {}, KTSortDescriptor{"1; --", true}));
    // Gives Contact a real attribute first, so the next selection is refused for the column it
    // names, though "unknown" is a well-formed identifier.
    store.createObjectWithEntity("Contact", {{"name", std::string("Ada")}});
    EXPECT_FALSE(store.selectEntity("Contact", {{"unknown", Op::Equal, {}}}, std::nullopt));

    // The database name becomes part of the file path, so one that climbs out of the store folder
    // opens no store at all.
    KTCoreDataConnector escaping(settings("../outside"));
    EXPECT_EQ(escaping.persistentStore(), nullptr);
    EXPECT_FALSE(escaping.selectEntity("Contact"));
}

TEST_F(CoreDataConnectorTest, BatchDeletesWaitForTheSave) {
    KTCoreDataConnector store(settings());
    auto kept = store.createObjectWithEntity("Note", {{"name", std::string("kept")}});
    auto gone = store.createObjectWithEntity("Note", {{"name", std::string("gone")}});
    auto neverSaved = store.batchCreateObjectWithEntity("Note");
    store.batchDeleteObjects({gone, neverSaved});
    // Before the save both stored notes are still found, "gone" included, and the pending object
    // is not counted. Saving then removes "gone" and never writes the pending one.
    EXPECT_EQ(store.selectEntity("Note")->size(), 2u);
    ASSERT_TRUE(store.saveContext());
    EXPECT_EQ(names(store.selectEntity("Note")), std::vector<std::string>{"kept"});
}

TEST_F(CoreDataConnectorTest, EntityServiceWorksThroughItsConnectorWhileItLives) {
    auto store = std::make_shared<KTCoreDataConnector>(settings());
    KTEntityService service("Event", store);
    ASSERT_NE(service.createObjectWithData({{"name", std::string("b")}}), nullptr);
    ASSERT_NE(service.createObjectWithData({{"name", std::string("a")}}), nullptr);
    EXPECT_NE(service.createObject(), nullptr);
    EXPECT_EQ(service.selectAll()->size(), 3u);
    // Not equal to std::monostate means that the attribute has a value. This leaves out the object
    // made by createObject, which names() could not read.
    EXPECT_EQ(names(service.selectWithPredicateAndSortDescriptor(
                  {{"name", Op::NotEqual, std::monostate{}}}, {"name", true})),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(service.selectWithPredicate({{"name", Op::Equal, std::string("a")}})->size(), 1u);
    EXPECT_EQ(service.selectWithSortDescriptor({"name", false})->size(), 3u);

    // This was the last owner, so the service now finds no connector: creation gives null and
    // selection gives std::nullopt.
    store.reset();
    EXPECT_EQ(service.coreDataConnector(), nullptr);
    EXPECT_EQ(service.createObject(), nullptr);
    EXPECT_FALSE(service.selectAll());
    EXPECT_FALSE(service.selectWithPredicate({}));
}

// The stored version is 2 and the target 4, so steps 3 and 4 are due. Making the connector runs
// step 3, the next check runs step 4, and a further check finds nothing to do.
TEST_F(CoreDataConnectorTest, VersionCheckRunsOneMigrationStepAtATime) {
    defaults_->setInteger("databaseVersion", 2);
    std::vector<std::string> ran;
    auto s = settings();
    s.lastDatabaseVersion = 4;
    for (int step : {3, 4}) {
        s.migrations["performMigrationScript_" + std::to_string(step)] =
            [&ran, step, this](KTCoreDataConnector&) {
                EXPECT_TRUE(main_.queue().isMainThread());
                ran.push_back(std::to_string(step));
                return true;
            };
    }
    platform::log::ScopedCapture capture;
    KTCoreDataConnector store(s);  // checks once when made
    EXPECT_EQ(ran, std::vector<std::string>{"3"});
    // A fresh object reads the file again, which shows that version 3 was written to disk and not
    // just held in memory.
    EXPECT_EQ(
        platform::defaults::JsonFileDefaults(defaults_->path()).integerForKey("databaseVersion"),
        3);
    EXPECT_TRUE(capture.sink().contains("lastDbVersion : 4 currentVersion:2"));
    EXPECT_TRUE(capture.sink().contains("selector name : performMigrationScript_3"));

    // False does not mean that nothing ran: this call carries out step 4.
    EXPECT_FALSE(KTDataUpdateController(store).checkForUpdate());
    EXPECT_EQ(ran, (std::vector<std::string>{"3", "4"}));
    EXPECT_FALSE(KTDataUpdateController(store).checkForUpdate());
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(defaults_->integerForKey("databaseVersion"), 4);
    EXPECT_FALSE(KTDataUpdateController(store).updateDatabaseWithSelectorName("performNothing"));
}

// Version 1 is wanted but no step is registered for it, so the stored version stays at 0, which is
// also what an unset key reads as.
TEST_F(CoreDataConnectorTest, MissingStepLeavesTheVersionWhereItIs) {
    auto s = settings();
    s.lastDatabaseVersion = 1;
    KTCoreDataConnector store(s);
    EXPECT_EQ(defaults_->integerForKey("databaseVersion"), 0);
}

TEST_F(CoreDataConnectorTest, StepsFromAnotherThreadRunOnTheMainThread) {
    auto s = settings();
    s.lastDatabaseVersion = 1;
    bool onMain = false;
    bool done = false;
    s.migrations["performMigrationScript_1"] = [&](KTCoreDataConnector&) {
        onMain = main_.queue().isMainThread();
        return true;
    };
    // The connector is built off the main thread, but its step has to run on it. The main thread
    // therefore pumps its queue until done is set and joins only afterwards. Both flags are
    // written by blocks on the main thread, so they need no lock.
    std::thread worker([&] {
        KTCoreDataConnector store(s);
        main_.queue().post([&] { done = true; });
    });
    ASSERT_TRUE(main_.queue().runUntil([&] { return done; }, std::chrono::seconds(10)));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(defaults_->integerForKey("databaseVersion"), 1);
}

}  // namespace
