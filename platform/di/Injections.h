#pragma once

#include "platform/di/Container.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::di {

namespace detail {

// One declared property: how to find its object in the container, and how to assign
// it to the class that declared it. Needs are plain data with function pointers, the
// same type for every class: the container's code is compiled once per class and
// property, not once more for each copy of a class's table in its subclasses.
struct Need {
    std::string name;
    std::shared_ptr<void> (*find)(Container& container, const std::string& name) = nullptr;
    void (*assign)(void* owner, const Need& need, const std::shared_ptr<void>& found) = nullptr;
    // The member pointer, kept as its bytes (a pointer to a data member is trivially
    // copyable); `assign` reads it back as its own type.
    std::array<std::byte, 2 * sizeof(void*)> member{};
    // From the object being filled to the class that declared the property, one base
    // at a time, the most derived first.
    std::vector<void* (*)(void*)> toOwner;
};

// The needs of one class, found all first, then all assigned.
class InjectionTable {
  public:
    bool empty() const { return needs_.empty(); }
    void inject(Container& container, void* target) const;

  protected:
    // `member` points to the member pointer's bytes; `toOwner` is null when the
    // table's class declared the property itself.
    void add(std::string name, decltype(Need::find) find, decltype(Need::assign) assign,
             const void* member, std::size_t memberSize, void* (*toOwner)(void*));
    void inherit(const InjectionTable& base, void* (*toBase)(void*));

  private:
    std::vector<Need> needs_;
};

template <typename U>
std::shared_ptr<void> findObject(Container& container, const std::string& name);

template <typename U>
std::shared_ptr<void> findFactory(Container& container, const std::string& name);

template <typename Member>
Member memberOf(const Need& need) {
    static_assert(sizeof(Member) <= sizeof(Need::member) && std::is_trivially_copyable_v<Member>);
    Member member;
    std::memcpy(&member, need.member.data(), sizeof(Member));
    return member;
}

template <typename Owner, typename U>
void assignObject(void* owner, const Need& need, const std::shared_ptr<void>& found) {
    static_cast<Owner*>(owner)->*memberOf<std::shared_ptr<U> Owner::*>(need) =
        std::static_pointer_cast<U>(found);
}

template <typename Owner, typename U>
void assignFactory(void* owner, const Need& need, const std::shared_ptr<void>& found) {
    static_cast<Owner*>(owner)->*memberOf<Factory<U> Owner::*>(need) =
        *static_cast<const Factory<U>*>(found.get());
}

template <typename Derived, typename Base>
void* toBase(void* object) {
    return static_cast<Base*>(static_cast<Derived*>(object));
}

}  // namespace detail

// The properties a class needs from the container, by name, each filled with the
// object for its declared type. A class fills its table in
//   static void declareInjections(platform::di::Injections<Self>& in) {
//       in.inherit<Base>();                          // the base's needs first
//       in.property("executor", &Self::executor_);   // std::shared_ptr<RequestExecutor>
//       in.factory("clientFactory", &Self::clientFactory_);  // Factory<ProtobufClient>
//   }
// A class that declares nothing itself inherits its base's table.
template <typename T>
class Injections : public detail::InjectionTable {
  public:
    template <typename U, typename Owner>
    void property(std::string name, std::shared_ptr<U> Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "the property must be a member of the class");
        addMember<Owner>(std::move(name), &detail::findObject<U>, &detail::assignObject<Owner, U>,
                         member);
    }

    template <typename U, typename Owner>
    void factory(std::string name, Factory<U> Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "the property must be a member of the class");
        addMember<Owner>(std::move(name), &detail::findFactory<U>, &detail::assignFactory<Owner, U>,
                         member);
    }

    template <typename Base>
    void inherit() {
        static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>,
                      "inherit<Base>() takes a base class");
        InjectionTable::inherit(Injections<Base>::declared(), &detail::toBase<T, Base>);
    }

    // The table of T, made once.
    static const Injections& declared();

  private:
    template <typename Owner, typename Member>
    void addMember(std::string name, decltype(detail::Need::find) find,
                   decltype(detail::Need::assign) assign, Member member) {
        void* (*toOwner)(void*) = nullptr;
        if constexpr (!std::is_same_v<Owner, T>) {
            toOwner = &detail::toBase<T, Owner>;
        }
        add(std::move(name), find, assign, &member, sizeof(member), toOwner);
    }
};

namespace detail {

template <typename U>
std::shared_ptr<void> findObject(Container& container, const std::string& name) {
    return container.lookup<U>(name);
}

template <typename U>
std::shared_ptr<void> findFactory(Container& container, const std::string&) {
    return std::make_shared<Factory<U>>(container.factory<U>());
}

template <typename T>
concept DeclaresInjections = requires {
    &T::declareInjections;
};

// The class whose declareInjections T finds: T itself, or the base it inherits it from.
template <typename C>
C declaringClass(void (*)(Injections<C>&));

}  // namespace detail

template <typename T>
const Injections<T>& Injections<T>::declared() {
    static const Injections table = [] {
        Injections injections;
        if constexpr (detail::DeclaresInjections<T>) {
            using Declaring = decltype(detail::declaringClass(&T::declareInjections));
            if constexpr (std::is_same_v<Declaring, T>) {
                T::declareInjections(injections);
            } else {
                injections.template inherit<Declaring>();
            }
        }
        return injections;
    }();
    return table;
}

}  // namespace platform::di
