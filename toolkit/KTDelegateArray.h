#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// An ordered list of delegates or listeners that neither keeps its members
// alive nor compares them other than by identity. A member that has gone away
// is skipped, so forgetting to remove oneself can no longer crash the caller.
// Not locked: the owner of the list guards it.
template <typename T>
class KTDelegateArray {
  public:
    // Appends `member` unless that very object is already in the list; a member
    // that is gone is never added. Answers whether it was added.
    bool add(const std::weak_ptr<T>& member) {
        std::shared_ptr<T> strong = member.lock();
        if (!strong) {
            return false;
        }
        removeExpired();
        if (contains(strong.get())) {
            return false;
        }
        members_.push_back(Member{strong, strong.get()});
        return true;
    }

    // Removes `member` by identity; also works from the member's destructor,
    // when no shared pointer to it can be made any more.
    bool remove(const T* member) {
        auto it = std::find_if(members_.begin(), members_.end(),
                               [member](const Member& m) { return m.identity == member; });
        if (it == members_.end()) {
            return false;
        }
        members_.erase(it);
        return true;
    }

    bool contains(const T* member) const {
        return std::any_of(members_.begin(), members_.end(), [member](const Member& m) {
            return m.identity == member && !m.reference.expired();
        });
    }

    // Whether the object that `member` refers to is in the list still. Tells an
    // object apart from a later one that happens to get the same address.
    bool contains(const std::weak_ptr<T>& member) const {
        return std::any_of(members_.begin(), members_.end(), [&member](const Member& m) {
            return !m.reference.owner_before(member) && !member.owner_before(m.reference);
        });
    }

    // The members in list order, for a delivery that must not be disturbed by
    // additions and removals made while it runs.
    std::vector<std::weak_ptr<T>> snapshot() const {
        std::vector<std::weak_ptr<T>> copy;
        copy.reserve(members_.size());
        for (const Member& m : members_) {
            copy.push_back(m.reference);
        }
        return copy;
    }

    // The members still alive, in list order, kept alive by the result.
    std::vector<std::shared_ptr<T>> liveMembers() const {
        std::vector<std::shared_ptr<T>> live;
        live.reserve(members_.size());
        for (const Member& m : members_) {
            if (auto strong = m.reference.lock()) {
                live.push_back(std::move(strong));
            }
        }
        return live;
    }

    // Members still alive.
    std::size_t size() const {
        return static_cast<std::size_t>(
            std::count_if(members_.begin(), members_.end(),
                          [](const Member& m) { return !m.reference.expired(); }));
    }
    bool empty() const { return size() == 0; }

    void clear() { members_.clear(); }

  private:
    struct Member {
        std::weak_ptr<T> reference;
        const T* identity;  // compared only, never followed
    };

    void removeExpired() {
        std::erase_if(members_, [](const Member& m) { return m.reference.expired(); });
    }

    std::vector<Member> members_;
};

// Makes the delegate and listener lists of the toolkit and the managers.
class KTDelegateCollectionBuilder {
  public:
    KTDelegateCollectionBuilder() = delete;

    template <typename T>
    static KTDelegateArray<T> delegateArray() {
        return {};
    }
};
