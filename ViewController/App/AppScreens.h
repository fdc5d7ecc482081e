#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

class BaseViewController;

// The screens the application delegate has made and keeps, one of each class, keyed
// by the class it asked the container for: a test's subclass, bound in the
// container in that class's place, is kept under that class. A class is complete
// where it is named. Main thread only.
class AppScreens {
  public:
    // The kept screen of that class, none when it is not made yet or was dropped.
    template <typename Screen>
    std::shared_ptr<Screen> find() const {
        const auto kept = screens_.find(std::type_index(typeid(Screen)));
        return kept == screens_.end() ? nullptr : std::static_pointer_cast<Screen>(kept->second);
    }

    // Keeps `screen` as the one of its class, in place of any other; none drops it.
    // The class is named, never deduced, so a subclass is kept under its class.
    template <typename Screen>
    void keep(std::type_identity_t<std::shared_ptr<Screen>> screen) {
        if (!screen) {
            drop<Screen>();
            return;
        }
        screens_.insert_or_assign(std::type_index(typeid(Screen)), std::move(screen));
    }

    template <typename Screen>
    void drop() {
        screens_.erase(std::type_index(typeid(Screen)));
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<BaseViewController>> screens_;
};
