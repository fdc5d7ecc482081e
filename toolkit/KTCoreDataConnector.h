#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "toolkit/KTBaseConnector.h"
#include "toolkit/KTManagedObject.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

// A small object store in one SQLite file: each entity is a table whose columns are
// made as attributes appear. Objects are inserted, changed and deleted in memory and
// written together by saveContext. Entity and attribute names must be plain
// identifiers (letters, digits, "_"); values are always bound, never spliced into
// SQL. The store belongs to the thread that uses it.
class KTCoreDataConnector : public KTBaseConnector {
  public:
    using Migration = std::function<bool(KTCoreDataConnector&)>;

    // The container makes the one store of the process with the default settings.
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static constexpr const char* kDefaultDatabaseName = "ombrel";

    struct Settings {
        std::string databaseName = kDefaultDatabaseName;
        // empty: the client's folder under the user's caches folder
        std::filesystem::path storeDirectory;
        // empty: the process's user defaults
        std::shared_ptr<platform::defaults::UserDefaults> defaults;
        // The database version the installed client expects.
        std::int64_t lastDatabaseVersion = 0;
        // Migration steps by name ("performMigrationScript_3").
        std::map<std::string, Migration> migrations;
    };

    // Stores the settings and runs one database version check.
    KTCoreDataConnector() : KTCoreDataConnector(Settings{}) {}
    explicit KTCoreDataConnector(Settings settings);
    ~KTCoreDataConnector() override;
    KTCoreDataConnector(const KTCoreDataConnector&) = delete;
    KTCoreDataConnector& operator=(const KTCoreDataConnector&) = delete;

    static std::string name() { return "KTCoreDataConnector"; }

    const std::string& databaseName() const { return settings_.databaseName; }
    std::filesystem::path applicationDocumentsDirectory() const;
    // "<databaseName>.sqlite" in the store folder.
    std::filesystem::path storePath() const;

    // The store, opened on first use; nullptr when it cannot be opened.
    sqlite3* persistentStore();

    bool hasChanges() const;
    // Writes every pending insertion, change and deletion in one transaction.
    bool saveContext();

    // A new object of the entity, inserted but not saved; nullptr for a bad name.
    std::shared_ptr<KTManagedObject> batchCreateObjectWithEntity(const std::string& entity);
    std::shared_ptr<KTManagedObject> createObjectWithEntity(const std::string& entity);
    std::shared_ptr<KTManagedObject> createObjectWithEntity(
        const std::string& entity, const std::map<std::string, KTAttributeValue>& data);
    void deleteObject(const std::shared_ptr<KTManagedObject>& object);
    void batchDeleteObjects(const std::vector<std::shared_ptr<KTManagedObject>>& objects);

    // The matching objects in that order; none when the fetch fails.
    std::optional<std::vector<std::shared_ptr<KTManagedObject>>> selectEntity(
        const std::string& entity, const KTPredicate& predicate,
        const std::optional<KTSortDescriptor>& sortDescriptor);
    std::optional<std::vector<std::shared_ptr<KTManagedObject>>> selectEntity(
        const std::string& entity) {
        return selectEntity(entity, {}, std::nullopt);
    }

    const std::map<std::string, Migration>& migrations() const { return settings_.migrations; }
    std::shared_ptr<platform::defaults::UserDefaults> defaults() const;
    std::int64_t lastDatabaseVersion() const { return settings_.lastDatabaseVersion; }

  private:
    bool ensureTable(const std::string& entity, const KTManagedObject* object);
    bool execute(const std::string& sql);
    void logError(const std::string& what);

    Settings settings_;
    sqlite3* database_ = nullptr;
    bool openFailed_ = false;
    std::vector<std::shared_ptr<KTManagedObject>> inserted_;
    std::vector<std::shared_ptr<KTManagedObject>> deleted_;
    std::vector<std::weak_ptr<KTManagedObject>> registered_;
};
