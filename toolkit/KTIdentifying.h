#pragma once

#include <cstdint>
#include <string>
#include <variant>

// The identifier of an object: none, a number from KTIdentifierFactory, or a
// text such as a GUID's. Hashable and ordered, so caches can key by it.
using KTIdentifierValue = std::variant<std::monostate, std::int64_t, std::string>;

// An object that has an identifier: the business objects.
class KTIdentifying {
  public:
    virtual ~KTIdentifying() = default;
    virtual KTIdentifierValue identifier() = 0;
};
