/*
 * Answers which class an object belongs to and which property names its classes declare, by
 * following the base pointers from the most derived class towards the root. Classes are compared
 * by the address of their KTClassInfo, so each class must hand out one single instance that
 * outlives its users.
 */
#include "toolkit/KTReflection.h"

KTClassInfo::KTClassInfo(std::string name, const KTClassInfo* base,
                         std::initializer_list<std::string_view> properties)
    : name_(std::move(name)), base_(base), properties_(properties.begin(), properties.end()) {}

bool KTClassInfo::isKindOf(const KTClassInfo& other) const {
    for (const KTClassInfo* info = this; info != nullptr; info = info->base_) {
        if (info == &other) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> KTReflection::allKeys(const KTReflectable& object) {
    std::vector<std::string> keys;
    addKeysOfClass(object.objectClassInfo(), keys);
    return keys;
}

std::vector<std::string> KTReflection::allKeysWithBaseClass(const KTReflectable& object,
                                                            const KTClassInfo& base) {
    std::vector<std::string> keys;
    // Names of the derived class come first, then those of its bases; a name declared at two
    // levels appears twice.
    for (const KTClassInfo* info = &object.objectClassInfo(); info != nullptr && info != &base;
         info = info->base()) {
        addKeysOfClass(*info, keys);
    }
    return keys;
}

void KTReflection::addKeysOfClass(const KTClassInfo& info, std::vector<std::string>& keys) {
    keys.insert(keys.end(), info.properties().begin(), info.properties().end());
}
