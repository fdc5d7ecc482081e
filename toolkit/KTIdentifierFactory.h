#pragma once

#include <cstdint>
#include <string>

// Numbers and GUID texts for identifiers. Request numbers and the default
// identifiers of business objects share one process-wide counter, so no number
// is given twice in one run.
class KTIdentifierFactory {
  public:
    KTIdentifierFactory() = delete;

    // 1 on the first call in the process, then 2, 3, ... in the order of the
    // calls, from any number of threads at once.
    static std::int64_t nextId();

    // The identifier of a request or of a business object that has none of its own.
    static std::int64_t createNumberIdentifier();

    // The upper-case text form of a new random GUID (36 characters), for
    // identifiers that must be unique beyond the process, such as the device's.
    static std::string createGUIDStringIdentifier();
};
