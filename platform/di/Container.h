#pragma once

#include "platform/di/ContainerError.h"
#include "platform/di/Object.h"
#include "platform/di/TypeName.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform::di {

// How long an object that the container makes lives.
enum class Scope {
    Shared,     // one instance, made on the first lookup and kept by the container
    PerLookup,  // a new object for every lookup
};

// Makes a new object from the container at each call (a dispatcher per request, a
// connection per connect). It refers to its container, which must outlive it.
template <typename T>
using Factory = std::function<std::shared_ptr<T>()>;

template <typename T>
class Injections;

class Container;
namespace detail {
template <typename U>
std::shared_ptr<void> findObject(Container& container, const std::string& name);
}  // namespace detail

// The dependency-injection container that makes the core's objects.
//
// A class takes part by declaring, all optional and all public:
//   static constexpr platform::di::Scope kContainerScope = Scope::Shared;
//       registers the class on its first lookup (a class without it, that can be
//       made by default, is made anew at each lookup); subclasses inherit it.
//   static void declareInjections(platform::di::Injections<Self>& in);
//       names the properties the container fills, by type, before anyone gets the
//       object; subclasses inherit their base's list or extend it with inherit().
//   void awakeFromContainer(platform::di::Container& container);
//       the set-up hook, run once the properties are filled, with the container
//       that made the object (a hook without the argument is fine too). An object
//       that makes or finds other objects later keeps that container: objects
//       reach the container that made them, never the process-wide one, so that
//       two client cores can live in one program. Like a Factory, such an object
//       must not outlive its container. A shared instance is already handed out
//       while its set-up hook runs, so the hook may look up objects that need it.
// Interfaces are bound to an implementation with bind(); looking up an interface
// that nothing is bound to is a programming error (MissingBindingError).
//
// All operations are thread-safe. Two threads that look up one shared instance at
// once get the same object; an object that looks up others while it is being made
// is fine, a true cycle of needs is a CycleError.
class Container {
  public:
    template <typename T>
    using Maker = std::function<std::shared_ptr<T>(Container&)>;

    Container();
    // Runs the shutdown steps first, while every object it holds is still there.
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // The process-wide container; made on first use unless the start-up installed one.
    // Only the application's start-up installs it (after registerCore); the objects
    // of the core never look it up.
    static std::shared_ptr<Container> defaultContainer();
    // Installs `container` as the process-wide one and hands back the one it replaces.
    static std::shared_ptr<Container> setDefault(std::shared_ptr<Container> container);

    // Registers T with a scope; `maker` makes the object when T cannot be made by
    // default. The first registration of a type holds: later ones answer false, so
    // a test that registers a stand-in before first use keeps it.
    template <typename T>
    bool registerClass(Scope scope);
    template <typename T>
    bool registerClass(Scope scope, Maker<T> maker);
    // Registers T with its own kContainerScope (PerLookup when it has none), so the
    // classes that are found only by name are known before the first lookup.
    template <typename... T>
    void registerClasses();
    // Registers an object made elsewhere as T's shared instance.
    template <typename T>
    bool registerInstance(std::shared_ptr<T> instance);
    // Binds the interface to an implementation: a lookup of Interface is a lookup of
    // Implementation, with its scope.
    template <typename Interface, typename Implementation>
    bool bind();

    template <typename T>
    bool isRegistered() const {
        return hasEntry(typeid(T));
    }

    // The object for T (the shared instance, or a new object).
    template <typename T>
    std::shared_ptr<T> object() {
        return lookup<T>({});
    }

    // The object of the registered class whose name is `className`, used through
    // its base `Base`; none when no class of that name is registered. A class found
    // by name derives from Object.
    template <typename Base = Object>
    std::shared_ptr<Base> objectNamed(std::string_view className);

    template <typename T>
    Factory<T> factory() {
        return [this] { return object<T>(); };
    }

    // Fills the declared properties of an object made elsewhere (a screen made by
    // the window system). All needs are found first, then all are assigned.
    template <typename T>
    void injectProperties(T& target);

    // Adds a step that the destructor runs before it lets go of any object, the
    // last added first: the place to stop threads that may still look objects up
    // in this container (a request executor's queue resolving its next handler).
    void addShutdownStep(std::function<void()> step);

  private:
    template <typename U>
    friend std::shared_ptr<void> detail::findObject(Container& container, const std::string& name);

    // What the container knows of a class. Beyond a maker given at registration, its
    // steps are plain functions: every class the core's graph reaches gets an entry,
    // and each std::function would be one more set of templates compiled per class.
    struct Entry {
        enum class Kind { Shared, PerLookup, Alias };
        Kind kind = Kind::PerLookup;
        std::string name;
        // Makes the object and fills its properties; for an alias, looks up the target.
        std::function<std::shared_ptr<void>(Container&)> make;
        void (*setUp)(Container&, const std::shared_ptr<void>&) = nullptr;
        // Present when the class derives from Object, so it can be found by name.
        std::shared_ptr<Object> (*asObject)(const std::shared_ptr<void>&) = nullptr;
        // The shared instance, and who is making it.
        std::shared_ptr<void> instance;
        bool making = false;
        std::thread::id maker;
    };

    template <typename T>
    std::shared_ptr<T> lookup(std::string_view property);

    template <typename T>
    static Entry entryFor(Scope scope);
    template <typename T>
    static std::shared_ptr<void> makeByDefault(Container& container);
    [[noreturn]] static void throwCannotMake(const std::string& className);

    bool hasEntry(std::type_index key) const;
    bool addEntry(std::type_index key, Entry entry);
    std::shared_ptr<void> resolve(std::type_index key);
    std::shared_ptr<void> makeShared(Entry& entry, std::unique_lock<std::mutex>& lock);
    std::shared_ptr<void> makeAnew(Entry& entry);
    bool waitWouldDeadlock(const Entry& entry) const;

    mutable std::mutex mutex_;
    std::condition_variable instanceMade_;
    // Node-based: entries keep their address while others are added.
    std::unordered_map<std::type_index, Entry> entries_;
    std::unordered_map<std::string, std::type_index> namedClasses_;
    std::unordered_map<std::thread::id, const Entry*> waitingFor_;
    std::vector<std::function<void()>> shutdownSteps_;
};

namespace detail {

template <typename T>
concept HasContainerScope = requires {
    { T::kContainerScope } -> std::convertible_to<Scope>;
};

// The scope a class names for itself, else one object per lookup.
template <typename T>
constexpr Scope scopeOf() {
    if constexpr (HasContainerScope<T>) {
        return T::kContainerScope;
    } else {
        return Scope::PerLookup;
    }
}

template <typename T>
concept HasSetUpHook = requires(T& object) {
    object.awakeFromContainer();
};

template <typename T>
concept HasSetUpHookTakingContainer = requires(T& object, Container& container) {
    object.awakeFromContainer(container);
};

template <typename T>
constexpr bool kMadeByDefault = std::is_default_constructible_v<T> && !std::is_abstract_v<T>;

}  // namespace detail

template <typename T>
std::shared_ptr<void> Container::makeByDefault(Container& container) {
    if constexpr (detail::kMadeByDefault<T>) {
        auto object = std::make_shared<T>();
        container.injectProperties(*object);
        return object;
    } else {
        throwCannotMake(typeName<T>());
    }
}

template <typename T>
Container::Entry Container::entryFor(Scope scope) {
    Entry entry;
    entry.kind = scope == Scope::Shared ? Entry::Kind::Shared : Entry::Kind::PerLookup;
    entry.name = typeName<T>();
    entry.make = &makeByDefault<T>;
    if constexpr (detail::HasSetUpHookTakingContainer<T>) {
        entry.setUp = [](Container& container, const std::shared_ptr<void>& object) {
            static_cast<T*>(object.get())->awakeFromContainer(container);
        };
    } else if constexpr (detail::HasSetUpHook<T>) {
        entry.setUp = [](Container&, const std::shared_ptr<void>& object) {
            static_cast<T*>(object.get())->awakeFromContainer();
        };
    }
    if constexpr (std::is_base_of_v<Object, T>) {
        entry.asObject = [](const std::shared_ptr<void>& object) -> std::shared_ptr<Object> {
            return std::static_pointer_cast<T>(object);
        };
    }
    return entry;
}

template <typename T>
bool Container::registerClass(Scope scope) {
    return addEntry(typeid(T), entryFor<T>(scope));
}

template <typename T>
bool Container::registerClass(Scope scope, Maker<T> maker) {
    Entry entry = entryFor<T>(scope);
    if (maker) {
        entry.make = [maker = std::move(maker)](Container& container) -> std::shared_ptr<void> {
            std::shared_ptr<T> object = maker(container);
            if (!object) {
                throwCannotMake(typeName<T>());
            }
            container.injectProperties(*object);
            return object;
        };
    }
    return addEntry(typeid(T), std::move(entry));
}

template <typename... T>
void Container::registerClasses() {
    (registerClass<T>(detail::scopeOf<T>()), ...);
}

template <typename T>
bool Container::registerInstance(std::shared_ptr<T> instance) {
    if (!instance) {
        throw ContainerError("registerInstance of '" + typeName<T>() + "' without an instance");
    }
    Entry entry = entryFor<T>(Scope::Shared);
    entry.setUp = nullptr;  // made and set up by its owner
    entry.instance = std::move(instance);
    return addEntry(typeid(T), std::move(entry));
}

template <typename Interface, typename Implementation>
bool Container::bind() {
    static_assert(std::is_base_of_v<Interface, Implementation>,
                  "bind<Interface, Implementation>: Implementation must derive from Interface");
    Entry entry;
    entry.kind = Entry::Kind::Alias;
    entry.name = typeName<Interface>();
    entry.make = [](Container& container) -> std::shared_ptr<void> {
        return std::static_pointer_cast<Interface>(container.object<Implementation>());
    };
    return addEntry(typeid(Interface), std::move(entry));
}

template <typename T>
std::shared_ptr<T> Container::lookup(std::string_view property) {
    if (!hasEntry(typeid(T))) {
        // The class registers itself on first use; a concurrent first use may have
        // done it already, which registerClass then simply answers.
        if constexpr (detail::HasContainerScope<T>) {
            registerClass<T>(T::kContainerScope);
        } else if constexpr (detail::kMadeByDefault<T>) {
            registerClass<T>(Scope::PerLookup);
        } else {
            throw MissingBindingError(typeName<T>(), std::string(property));
        }
    }
    return std::static_pointer_cast<T>(resolve(typeid(T)));
}

template <typename Base>
std::shared_ptr<Base> Container::objectNamed(std::string_view className) {
    std::optional<std::type_index> key;
    std::shared_ptr<Object> (*asObject)(const std::shared_ptr<void>&) = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto named = namedClasses_.find(std::string(className));
        if (named == namedClasses_.end()) {
            return nullptr;
        }
        key = named->second;
        asObject = entries_.at(*key).asObject;
    }
    if (!asObject) {
        throw ContainerError(
            "'" + std::string(className) +
            "' is looked up by name but does not derive from platform::di::Object");
    }
    auto object = std::dynamic_pointer_cast<Base>(asObject(resolve(*key)));
    if (!object) {
        throw ContainerError("'" + std::string(className) + "' is not a '" + typeName<Base>() +
                             "'");
    }
    return object;
}

template <typename T>
void Container::injectProperties(T& target) {
    const Injections<T>& injections = Injections<T>::declared();
    if (!injections.empty()) {
        injections.inject(*this, &target);
    }
}

}  // namespace platform::di

#include "platform/di/Injections.h"
