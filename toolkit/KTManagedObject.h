#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One attribute value of a stored object: none, an integer, a real or a text.
using KTAttributeValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// An object of an entity of the store of KTCoreDataConnector: named attribute values
// and, once saved, the row it lives in.
class KTManagedObject {
  public:
    explicit KTManagedObject(std::string entityName) : entityName_(std::move(entityName)) {}

    const std::string& entityName() const { return entityName_; }
    // 0 until the object has been saved.
    std::int64_t objectId() const { return objectId_; }

    KTAttributeValue valueForKey(std::string_view key) const;
    void setValueForKey(std::string_view key, KTAttributeValue value);
    const std::map<std::string, KTAttributeValue, std::less<>>& attributes() const {
        return attributes_;
    }

    bool hasChanges() const { return changed_; }

  private:
    friend class KTCoreDataConnector;

    std::string entityName_;
    std::int64_t objectId_ = 0;
    std::map<std::string, KTAttributeValue, std::less<>> attributes_;
    bool changed_ = false;
};

// A condition on one attribute; a predicate is a list of them that must all hold.
struct KTComparison {
    enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    std::string attribute;
    Operator op = Operator::Equal;
    KTAttributeValue value;
};
using KTPredicate = std::vector<KTComparison>;

struct KTSortDescriptor {
    std::string attribute;
    bool ascending = true;
};
