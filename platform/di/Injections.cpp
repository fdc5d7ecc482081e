/*
 * Records what each class needs from the container, merges base tables into derived ones, and
 * fills an object by following those records.
 */
#include "platform/di/Injections.h"

#include <cstring>
#include <utility>

namespace platform::di::detail {

void InjectionTable::add(std::string name, decltype(Need::find) find, decltype(Need::assign) assign,
                         const void* member, std::size_t memberSize, void* (*toOwner)(void*)) {
    Need need;
    need.name = std::move(name);
    need.find = find;
    need.assign = assign;
    std::memcpy(need.member.data(), member, memberSize);
    if (toOwner != nullptr) {
        need.toOwner.push_back(toOwner);
    }
    needs_.push_back(std::move(need));
}

void InjectionTable::inherit(const InjectionTable& base, void* (*toBase)(void*)) {
    for (Need need : base.needs_) {
        // The new step goes in front because the walk starts at the most derived class: for C over
        // B over A, A's need holds B-to-A, then gains C-to-B before it.
        need.toOwner.insert(need.toOwner.begin(), toBase);
        needs_.push_back(std::move(need));
    }
}

void InjectionTable::inject(Container& container, void* target) const {
    // All lookups finish before the first assignment, so one that throws leaves the target
    // untouched.
    std::vector<std::shared_ptr<void>> found;
    found.reserve(needs_.size());
    for (const Need& need : needs_) {
        found.push_back(need.find(container, need.name));
    }
    for (std::size_t i = 0; i < needs_.size(); ++i) {
        void* owner = target;
        for (auto toBase : needs_[i].toOwner) {
            owner = toBase(owner);
        }
        needs_[i].assign(owner, needs_[i], found[i]);
    }
}

}  // namespace platform::di::detail
