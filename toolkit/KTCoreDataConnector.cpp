/*
 * Keeps managed objects in an SQLite file, one table per entity and one column per attribute,
 * collecting changes in memory and saving them together. New and deleted objects wait in inserted_
 * and deleted_, held strongly, while saved and fetched ones are watched through weak references in
 * registered_. saveContext writes all three groups in one transaction and updates the in-memory
 * state only after the commit. Selects read the table alone, so pending work is invisible to them
 * until it is saved. The store opens on first need, and tables and columns are added as objects
 * require them.
 */
#include "toolkit/KTCoreDataConnector.h"

#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "toolkit/KTDataUpdateController.h"

#include <algorithm>
#include <set>
#include <sqlite3.h>
#include <system_error>

namespace {

constexpr std::string_view kTag = "KTCoreDataConnector";
// The column that holds each row's object id; no attribute may take its name.
constexpr std::string_view kIdColumn = "ktObjectId";

// Entity and attribute names become part of the SQL text, since SQLite can bind values but not
// identifiers. For example, "title_2" passes, while "2title", "a-b" and an empty name do not.
bool isPlainName(std::string_view name) {
    if (name.empty() || name == kIdColumn || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// Only plain names reach here, so quoting cannot be escaped.
std::string sqlName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Returns null when the SQL does not compile, for instance because it names an unknown table or
// column, so callers test the statement before binding or stepping.
Statement prepare(sqlite3* database, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// Parameter indexes start at 1, as SQLite counts them.
bool bind(sqlite3_stmt* statement, int index, const KTAttributeValue& value) {
    int result = std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return sqlite3_bind_null(statement, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(statement, index, v);
            } else {
                // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the value need
                // not outlive the binding.
                return sqlite3_bind_text(statement, index, v.data(), static_cast<int>(v.size()),
                                         SQLITE_TRANSIENT);
            }
        },
        value);
    return result == SQLITE_OK;
}

// The type comes from the stored value, not the column: ensureTable adds attribute columns without
// a declared type, so an integer, a double and a text come back as they were bound.
KTAttributeValue columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            return {};
        default: {
            const auto* text = sqlite3_column_text(statement, column);
            // The size is asked for after the text, because fetching the text may convert the
            // value and change its byte count.
            int size = sqlite3_column_bytes(statement, column);
            return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
    }
}

// IS and IS NOT treat null as an ordinary value, so an Equal condition on an empty value finds the
// rows where the column is null; with "=" it would match nothing. The ordering operators never
// match a null.
const char* sqlOperator(KTComparison::Operator op) {
    switch (op) {
        case KTComparison::Operator::Equal:
            return " IS ";
        case KTComparison::Operator::NotEqual:
            return " IS NOT ";
        case KTComparison::Operator::Less:
            return " < ";
        case KTComparison::Operator::LessOrEqual:
            return " <= ";
        case KTComparison::Operator::Greater:
            return " > ";
        case KTComparison::Operator::GreaterOrEqual:
            return " >= ";
    }
    return " IS ";
}

}  // namespace

KTCoreDataConnector::KTCoreDataConnector(Settings settings) : settings_(std::move(settings)) {
    KTDataUpdateController(*this).checkForUpdate();
}

// Nothing is saved here: changes still pending when the connector goes away are lost.
KTCoreDataConnector::~KTCoreDataConnector() {
    if (database_ != nullptr) {
        sqlite3_close_v2(database_);
    }
}

std::filesystem::path KTCoreDataConnector::applicationDocumentsDirectory() const {
    // With no directory in the settings, the store lives in the application's cache folder.
    return settings_.storeDirectory.empty() ? platform::paths::applicationCacheDirectory()
                                            : settings_.storeDirectory;
}

std::filesystem::path KTCoreDataConnector::storePath() const {
    return applicationDocumentsDirectory() / (settings_.databaseName + ".sqlite");
}

std::shared_ptr<platform::defaults::UserDefaults> KTCoreDataConnector::defaults() const {
    return settings_.defaults ? settings_.defaults : platform::defaults::UserDefaults::standard();
}

// SQLite's message describes the latest call on the connection, so this has to run before any
// further statement does.
void KTCoreDataConnector::logError(const std::string& what) {
    std::string detail = database_ != nullptr ? sqlite3_errmsg(database_) : "no store";
    platform::log::error(kTag, "Unresolved error " + what + ", " + detail);
}

// Opens the store once and keeps the handle. A failure is remembered in openFailed_, so later
// calls return null at once instead of trying and logging again.
sqlite3* KTCoreDataConnector::persistentStore() {
    if (database_ != nullptr || openFailed_) {
        return database_;
    }
    // The name is a setting, but it still names one file in the store folder.
    if (!isPlainName(settings_.databaseName)) {
        platform::log::error(kTag,
                             "Unresolved error invalid database name, " + settings_.databaseName);
        openFailed_ = true;
        return nullptr;
    }
    std::error_code error;
    // The error code overload does not throw; if the folder could not be made, the open below
    // fails and reports it.
    std::filesystem::create_directories(applicationDocumentsDirectory(), error);
    sqlite3* database = nullptr;
    int result = sqlite3_open_v2(storePath().c_str(), &database,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        platform::log::error(kTag, "Unresolved error " + storePath().string() + ", " +
                                       (database ? sqlite3_errmsg(database) : "out of memory"));
        // SQLite may hand out a handle even when opening fails, so it is closed here, after its
        // message has been read; closing null does nothing.
        sqlite3_close_v2(database);
        openFailed_ = true;
        return nullptr;
    }
    // A double-quoted name that is no column must be an error, not a text literal.
    sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    database_ = database;
    return database_;
}

// Uses database_ directly, so the store must have been opened through persistentStore first.
bool KTCoreDataConnector::execute(const std::string& sql) {
    return sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Brings the table up to what the object needs and never drops a column. If the table has "a" and
// the object has "a" and "b", only "b" is added, and older rows read null there. Without an object
// only the table itself is ensured.
bool KTCoreDataConnector::ensureTable(const std::string& entity, const KTManagedObject* object) {
    if (!execute("CREATE TABLE IF NOT EXISTS " + sqlName(entity) + " (" + sqlName(kIdColumn) +
                 " INTEGER PRIMARY KEY AUTOINCREMENT)")) {
        return false;
    }
    if (object == nullptr) {
        return true;
    }
    std::set<std::string> columns;
    Statement info = prepare(database_, "PRAGMA table_info(" + sqlName(entity) + ")");
    if (!info) {
        return false;
    }
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
    }
    for (const auto& [attribute, value] : object->attributes()) {
        if (!columns.contains(attribute) &&
            !execute("ALTER TABLE " + sqlName(entity) + " ADD COLUMN " + sqlName(attribute))) {
            return false;
        }
    }
    return true;
}

// Objects that callers have released no longer lock and do not count, so a change to a fetched
// object is saved only if someone still holds it.
bool KTCoreDataConnector::hasChanges() const {
    return !inserted_.empty() || !deleted_.empty() ||
           std::any_of(registered_.begin(), registered_.end(), [](const auto& weak) {
               auto object = weak.lock();
               return object && object->hasChanges();
           });
}

bool KTCoreDataConnector::saveContext() {
    if (!hasChanges()) {
        return true;
    }
    // BEGIN IMMEDIATE takes the write lock up front, so a store busy with another writer fails
    // here, before any row is touched.
    if (persistentStore() == nullptr || !execute("BEGIN IMMEDIATE")) {
        logError("saving the context");
        return false;
    }
    // Logs before rolling back, as the rollback would replace SQLite's message. inserted_,
    // deleted_ and the changed flags are untouched, so the next save attempts the same work again.
    auto fail = [this](const std::string& what) {
        logError(what);
        execute("ROLLBACK");
        return false;
    };
    // New ids wait here until the commit; assigned earlier, a rollback would leave objects
    // pointing at rows that do not exist.
    std::vector<std::pair<std::shared_ptr<KTManagedObject>, std::int64_t>> newIds;
    for (const auto& object : inserted_) {
        if (!ensureTable(object->entityName(), object.get())) {
            return fail("creating the entity " + object->entityName());
        }
        std::string names;
        std::string marks;
        for (const auto& [attribute, value] : object->attributes()) {
            names += (names.empty() ? "" : ", ") + sqlName(attribute);
            marks += marks.empty() ? "?" : ", ?";
        }
        // Attributes "a" and "b" give ("a", "b") VALUES (?, ?), bound below in the same iteration
        // order; an object without attributes still gets a row through DEFAULT VALUES.
        std::string sql =
            "INSERT INTO " + sqlName(object->entityName()) +
            (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
        Statement insert = prepare(database_, sql);
        int index = 1;
        for (const auto& [attribute, value] : object->attributes()) {
            if (!insert || !bind(insert.get(), index++, value)) {
                return fail("inserting into " + object->entityName());
            }
        }
        if (!insert || sqlite3_step(insert.get()) != SQLITE_DONE) {
            return fail("inserting into " + object->entityName());
        }
        // Must be read before the next insert replaces it. The rowid is the object id, because an
        // INTEGER PRIMARY KEY column is an alias for it.
        newIds.emplace_back(object, sqlite3_last_insert_rowid(database_));
    }
    for (const auto& weak : registered_) {
        auto object = weak.lock();
        // An object without attributes is skipped because its SET list would be empty, which is
        // not valid SQL.
        if (!object || !object->hasChanges() || object->attributes().empty()) {
            continue;
        }
        if (!ensureTable(object->entityName(), object.get())) {
            return fail("changing the entity " + object->entityName());
        }
        std::string assignments;
        // Every attribute is written, not just the changed ones.
        for (const auto& [attribute, value] : object->attributes()) {
            assignments += (assignments.empty() ? "" : ", ") + sqlName(attribute) + " = ?";
        }
        Statement update =
            prepare(database_, "UPDATE " + sqlName(object->entityName()) + " SET " + assignments +
                                   " WHERE " + sqlName(kIdColumn) + " = ?");
        int index = 1;
        for (const auto& [attribute, value] : object->attributes()) {
            if (!update || !bind(update.get(), index++, value)) {
                return fail("updating " + object->entityName());
            }
        }
        // The loop leaves index one past the last attribute: with two attributes they take 1 and
        // 2, and the id takes 3.
        if (!update || !bind(update.get(), index, object->objectId()) ||
            sqlite3_step(update.get()) != SQLITE_DONE) {
            return fail("updating " + object->entityName());
        }
    }
    for (const auto& object : deleted_) {
        Statement remove = prepare(database_, "DELETE FROM " + sqlName(object->entityName()) +
                                                  " WHERE " + sqlName(kIdColumn) + " = ?");
        if (!remove || !bind(remove.get(), 1, object->objectId()) ||
            sqlite3_step(remove.get()) != SQLITE_DONE) {
            return fail("deleting from " + object->entityName());
        }
    }
    if (!execute("COMMIT")) {
        return fail("committing");
    }
    for (auto& [object, id] : newIds) {
        // New objects join registered_ before the loop that clears changed_, so they too start out
        // unchanged.
        object->objectId_ = id;
        registered_.push_back(object);
    }
    std::erase_if(registered_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : registered_) {
        if (auto object = weak.lock()) {
            object->changed_ = false;
        }
    }
    inserted_.clear();
    deleted_.clear();
    return true;
}

// Only queues the object; no SQL runs and no id is assigned until saveContext. An unsuitable
// entity name gives null.
std::shared_ptr<KTManagedObject> KTCoreDataConnector::batchCreateObjectWithEntity(
    const std::string& entity) {
    if (!isPlainName(entity)) {
        return nullptr;
    }
    auto object = std::make_shared<KTManagedObject>(entity);
    inserted_.push_back(object);
    return object;
}

std::shared_ptr<KTManagedObject> KTCoreDataConnector::createObjectWithEntity(
    const std::string& entity) {
    auto object = batchCreateObjectWithEntity(entity);
    if (object) {
        // Saves everything pending, not just this object. The object is returned even if the save
        // fails, and then stays queued.
        saveContext();
    }
    return object;
}

std::shared_ptr<KTManagedObject> KTCoreDataConnector::createObjectWithEntity(
    const std::string& entity, const std::map<std::string, KTAttributeValue>& data) {
    // All names are checked before the object is queued, so a bad one leaves nothing pending.
    for (const auto& [attribute, value] : data) {
        if (!isPlainName(attribute)) {
            return nullptr;
        }
    }
    auto object = batchCreateObjectWithEntity(entity);
    if (!object) {
        return nullptr;
    }
    for (const auto& [attribute, value] : data) {
        object->setValueForKey(attribute, value);
    }
    saveContext();
    return object;
}

void KTCoreDataConnector::batchDeleteObjects(
    const std::vector<std::shared_ptr<KTManagedObject>>& objects) {
    for (const auto& object : objects) {
        if (!object) {
            continue;
        }
        // An object not yet saved has no row, so dropping it from inserted_ is enough. A saved one
        // is queued once, however often it is passed.
        auto pending = std::find(inserted_.begin(), inserted_.end(), object);
        if (pending != inserted_.end()) {
            inserted_.erase(pending);
        } else if (object->objectId() != 0 &&
                   std::find(deleted_.begin(), deleted_.end(), object) == deleted_.end()) {
            deleted_.push_back(object);
        }
    }
}

void KTCoreDataConnector::deleteObject(const std::shared_ptr<KTManagedObject>& object) {
    batchDeleteObjects({object});
    saveContext();
}

// Returns none on failure and an empty list when nothing matches. Ensuring the table first makes
// an entity that was never saved count as empty rather than as an error.
std::optional<std::vector<std::shared_ptr<KTManagedObject>>> KTCoreDataConnector::selectEntity(
    const std::string& entity, const KTPredicate& predicate,
    const std::optional<KTSortDescriptor>& sortDescriptor) {
    if (!isPlainName(entity) || persistentStore() == nullptr || !ensureTable(entity, nullptr)) {
        return std::nullopt;
    }
    std::string sql = "SELECT * FROM " + sqlName(entity);
    for (std::size_t i = 0; i < predicate.size(); ++i) {
        if (!isPlainName(predicate[i].attribute)) {
            return std::nullopt;
        }
        // Conditions are joined with AND and their values left as placeholders: "a" at least 5,
        // sorted by "b" descending, gives WHERE "a" >= ? ORDER BY "b" DESC.
        sql += (i == 0 ? " WHERE " : " AND ") + sqlName(predicate[i].attribute) +
               sqlOperator(predicate[i].op) + "?";
    }
    if (sortDescriptor) {
        if (!isPlainName(sortDescriptor->attribute)) {
            return std::nullopt;
        }
        sql += " ORDER BY " + sqlName(sortDescriptor->attribute) +
               (sortDescriptor->ascending ? " ASC" : " DESC");
    }
    Statement select = prepare(database_, sql);
    if (!select) {
        logError("fetching " + entity);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < predicate.size(); ++i) {
        if (!bind(select.get(), static_cast<int>(i + 1), predicate[i].value)) {
            return std::nullopt;
        }
    }
    std::vector<std::shared_ptr<KTManagedObject>> objects;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        auto object = std::make_shared<KTManagedObject>(entity);
        for (int column = 0; column < sqlite3_column_count(select.get()); ++column) {
            std::string name = sqlite3_column_name(select.get(), column);
            KTAttributeValue value = columnValue(select.get(), column);
            if (name == kIdColumn) {
                object->objectId_ = std::get<std::int64_t>(value);
            } else if (!std::holds_alternative<std::monostate>(value)) {
                // Null columns are left out, so the attribute is simply absent. Writing
                // attributes_ directly leaves changed_ alone.
                object->attributes_.insert_or_assign(name, std::move(value));
            }
        }
        // Each fetch builds new objects, so two fetches of one row give two independent copies.
        registered_.push_back(object);
        objects.push_back(std::move(object));
    }
    // The loop also ends on an error, in which case the rows read so far are discarded.
    if (step != SQLITE_DONE) {
        logError("fetching " + entity);
        return std::nullopt;
    }
    return objects;
}
