/*
 * Looks up and stores attributes by name; an unset key reads as none, and a write marks the object
 * changed even when the value is the same.
 */
#include "toolkit/KTManagedObject.h"

KTAttributeValue KTManagedObject::valueForKey(std::string_view key) const {
    auto it = attributes_.find(key);
    return it == attributes_.end() ? KTAttributeValue() : it->second;
}

void KTManagedObject::setValueForKey(std::string_view key, KTAttributeValue value) {
    attributes_.insert_or_assign(std::string(key), std::move(value));
    changed_ = true;
}
