#pragma once

#include <string>

class KTCoreDataConnector;

// Runs the numbered migration steps of a store when the installed client expects a
// newer database version than the one the user defaults record under
// "databaseVersion". One check advances the version by at most one step.
class KTDataUpdateController {
  public:
    static constexpr const char* kDatabaseVersionKey = "databaseVersion";

    explicit KTDataUpdateController(KTCoreDataConnector& connector) : connector_(connector) {}

    // Runs the step after the recorded version, when one is due and exists, on the
    // main thread (waiting for it), then records the new version. Always false.
    // Must not be called from a thread that the main thread waits for.
    bool checkForUpdate();

    // Runs the migration step of that name; false when there is none.
    bool updateDatabaseWithSelectorName(const std::string& name);

  private:
    KTCoreDataConnector& connector_;
};
