#pragma once

#include "platform/di/Container.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::di {

// The properties a class needs from the container, by name, each filled with the
// object for its declared type. A class fills its table in
//   static void declareInjections(platform::di::Injections<Self>& in) {
//       in.inherit<Base>();                          // the base's needs first
//       in.property("executor", &Self::executor_);   // std::shared_ptr<RequestExecutor>
//       in.factory("clientFactory", &Self::clientFactory_);  // Factory<ProtobufClient>
//   }
// A class that declares nothing itself inherits its base's table.
template <typename T>
class Injections {
  public:
    template <typename U, typename Owner>
    void property(std::string name, std::shared_ptr<U> Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "the property must be a member of the class");
        needs_.push_back(Need{name, [member, name](Container& container) -> Assign {
                                  std::shared_ptr<U> object = container.lookup<U>(name);
                                  return [member, object = std::move(object)](T& target) {
                                      target.*member = object;
                                  };
                              }});
    }

    template <typename U, typename Owner>
    void factory(std::string name, Factory<U> Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "the property must be a member of the class");
        needs_.push_back(Need{std::move(name), [member](Container& container) -> Assign {
                                  return [member, make = container.factory<U>()](T& target) {
                                      target.*member = make;
                                  };
                              }});
    }

    template <typename Base>
    void inherit() {
        static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>,
                      "inherit<Base>() takes a base class");
        for (const auto& need : Injections<Base>::declared().needs_) {
            needs_.push_back(
                Need{need.name, [resolve = need.resolve](Container& container) -> Assign {
                         return [assign = resolve(container)](T& target) {
                             assign(static_cast<Base&>(target));
                         };
                     }});
        }
    }

    bool empty() const { return needs_.empty(); }

    // The table of T, made once.
    static const Injections& declared();

    // Finds every need, then assigns them all.
    void inject(Container& container, T& target) const {
        std::vector<Assign> assigns;
        assigns.reserve(needs_.size());
        for (const auto& need : needs_) {
            assigns.push_back(need.resolve(container));
        }
        for (const auto& assign : assigns) {
            assign(target);
        }
    }

  private:
    template <typename U>
    friend class Injections;

    using Assign = std::function<void(T&)>;
    struct Need {
        std::string name;
        std::function<Assign(Container&)> resolve;
    };

    std::vector<Need> needs_;
};

namespace detail {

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
