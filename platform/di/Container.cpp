/*
 * Resolves registered types to objects, making shared ones once and others at each lookup. The
 * mutex guards the tables but is released while makers and set-up hooks run, since these look up
 * further objects in the same container. Two mechanisms therefore catch cycles: a per-thread stack
 * of what is being made finds those within one thread, and a record of which thread waits for
 * which entry finds those across threads. A lookup that would wait forever throws a CycleError
 * instead.
 */
#include "platform/di/Container.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::di {
namespace {

// What the calling thread is making, innermost last: a need of one of these met
// again on the same thread is a cycle.
struct Making {
    const Container* container;
    const void* entry;
    const std::string* name;
};
thread_local std::vector<Making> makingOnThisThread;

// The cycle that making `entry` again on this thread would close, as "A -> B -> A".
std::optional<std::string> cycleOnThisThread(const Container* container, const void* entry,
                                             const std::string& name) {
    for (std::size_t i = 0; i < makingOnThisThread.size(); ++i) {
        const Making& making = makingOnThisThread[i];
        // The container is compared too, because makers of different containers can nest on one
        // thread. The path starts at the match, so with X, A and B being made, a need of A reads
        // "A -> B -> A".
        if (making.container == container && making.entry == entry) {
            std::string path;
            for (std::size_t j = i; j < makingOnThisThread.size(); ++j) {
                path += *makingOnThisThread[j].name + " -> ";
            }
            return path + name;
        }
    }
    return std::nullopt;
}

CycleError cycleError(const std::string& name, const std::string& cycle) {
    return CycleError("Cycle in the dependency container while making '" + name + "': " + cycle);
}

// Keeps an entry on the thread's stack while its maker runs, also when the maker throws. If the
// constructor finds a cycle it throws before pushing, and as the destructor then does not run, the
// stack stays balanced.
class MakingScope {
  public:
    MakingScope(const Container* container, const void* entry, const std::string* name) {
        if (auto cycle = cycleOnThisThread(container, entry, *name)) {
            throw cycleError(*name, *cycle);
        }
        makingOnThisThread.push_back(Making{container, entry, name});
    }
    ~MakingScope() { makingOnThisThread.pop_back(); }
    MakingScope(const MakingScope&) = delete;
    MakingScope& operator=(const MakingScope&) = delete;
};

struct DefaultSlot {
    std::mutex mutex;
    std::shared_ptr<Container> container;
};

DefaultSlot& defaultSlot() {
    // Never destroyed: shared instances of the default container live as long as the
    // process and must not be torn down among the other statics at exit.
    static DefaultSlot* slot = new DefaultSlot;
    return *slot;
}

}  // namespace

Container::Container() = default;

Container::~Container() {
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard lock(mutex_);
        // The steps are taken out so that they run without the mutex; they may wait for threads
        // that still use this container.
        steps.swap(shutdownSteps_);
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        (*step)();
    }
}

void Container::addShutdownStep(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    shutdownSteps_.push_back(std::move(step));
}

std::shared_ptr<Container> Container::defaultContainer() {
    DefaultSlot& slot = defaultSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.container) {
        slot.container = std::make_shared<Container>();
    }
    return slot.container;
}

std::shared_ptr<Container> Container::setDefault(std::shared_ptr<Container> container) {
    DefaultSlot& slot = defaultSlot();
    std::lock_guard lock(slot.mutex);
    // The old container goes to the caller, so it is not destroyed under the slot's mutex. After
    // installing null, the next defaultContainer call makes a new one.
    return std::exchange(slot.container, std::move(container));
}

void Container::throwCannotMake(const std::string& className) {
    throw ContainerError("The container cannot make an instance of '" + className +
                         "': register it with a maker");
}

bool Container::hasEntry(std::type_index key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) != 0;
}

bool Container::addEntry(std::type_index key, Entry entry) {
    std::lock_guard lock(mutex_);
    if (entries_.count(key) != 0) {
        return false;
    }
    // Aliases get no name entry, so lookups by name reach registered classes only. If two types
    // share a name, the first keeps it.
    if (entry.kind != Entry::Kind::Alias) {
        namedClasses_.emplace(entry.name, key);
    }
    entries_.emplace(key, std::move(entry));
    return true;
}

std::shared_ptr<void> Container::resolve(std::type_index key) {
    std::unique_lock lock(mutex_);
    // The reference stays valid after unlocking: entries are not removed, and the map does not
    // move them.
    Entry& entry = entries_.at(key);
    switch (entry.kind) {
        case Entry::Kind::Shared:
            return makeShared(entry, lock);
        case Entry::Kind::PerLookup:
            lock.unlock();
            return makeAnew(entry);
        case Entry::Kind::Alias:
            // An alias is not put on the stack; its target goes through resolve itself and is
            // checked there.
            lock.unlock();
            return entry.make(*this);
    }
    return nullptr;
}

std::shared_ptr<void> Container::makeAnew(Entry& entry) {
    std::shared_ptr<void> object;
    {
        // The scope ends before the set-up hook, so lookups in the hook do not count as needs of
        // the maker.
        MakingScope making(this, &entry, &entry.name);
        object = entry.make(*this);
    }
    if (entry.setUp) {
        entry.setUp(*this, object);
    }
    return object;
}

// Enters with the lock held and leaves with it held only when the instance already exists or an
// error is thrown before making starts.
std::shared_ptr<void> Container::makeShared(Entry& entry, std::unique_lock<std::mutex>& lock) {
    const auto self = std::this_thread::get_id();
    // All entries share one condition variable, so a wake-up may concern another entry and the
    // state is checked again. If the maker failed, there is no instance and nobody making it, and
    // this thread takes over.
    while (!entry.instance && entry.making) {
        // This thread would be waiting for itself.
        if (entry.maker == self) {
            auto cycle = cycleOnThisThread(this, &entry, entry.name);
            throw cycleError(entry.name, cycle.value_or(entry.name + " -> " + entry.name));
        }
        if (waitWouldDeadlock(entry)) {
            throw cycleError(entry.name, "it is being made by a thread that waits for this one");
        }
        // Recorded under the same lock as the deadlock check, so of two threads about to wait for
        // each other, the second sees the first.
        waitingFor_[self] = &entry;
        instanceMade_.wait(lock);
        waitingFor_.erase(self);
    }
    if (entry.instance) {
        return entry.instance;
    }
    entry.making = true;
    entry.maker = self;
    lock.unlock();

    std::shared_ptr<void> object;
    try {
        MakingScope making(this, &entry, &entry.name);
        object = entry.make(*this);
    } catch (...) {
        // Clearing the mark and waking the waiters lets one of them try again; otherwise they
        // would wait forever.
        lock.lock();
        entry.making = false;
        lock.unlock();
        instanceMade_.notify_all();
        throw;
    }
    lock.lock();
    // Instance and mark change under one lock; a waiter that saw the mark cleared without an
    // instance would make a second object.
    entry.instance = object;
    entry.making = false;
    lock.unlock();
    instanceMade_.notify_all();

    // Published before its set-up hook, so the hook's lookups may need it.
    if (entry.setUp) {
        entry.setUp(*this, object);
    }
    return object;
}

// The caller holds the mutex. Say thread 1 makes A and waits for B, which thread 2 makes. When
// thread 2 needs A, the walk goes from A to thread 1, on to B, and back to thread 2: true.
bool Container::waitWouldDeadlock(const Entry& entry) const {
    // Follow who makes what this thread would wait for, and what that thread waits
    // for in turn; reaching this thread again means nobody could ever go on.
    const auto self = std::this_thread::get_id();
    const Entry* next = &entry;
    // The step limit ends the walk even if the chain loops without passing through this thread.
    for (std::size_t steps = 0; next != nullptr && next->making && steps <= waitingFor_.size();
         ++steps) {
        if (next->maker == self) {
            return true;
        }
        auto waiting = waitingFor_.find(next->maker);
        next = waiting == waitingFor_.end() ? nullptr : waiting->second;
    }
    return false;
}

}  // namespace platform::di
