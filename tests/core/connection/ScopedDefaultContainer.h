#pragma once

#include "platform/di/Container.h"

#include <memory>

// Installs a fresh process-wide container for its own lifetime and puts the
// previous one back after, so each case registers its own classes.
class ScopedDefaultContainer {
  public:
    ScopedDefaultContainer()
        : container_(std::make_shared<platform::di::Container>()),
          previous_(platform::di::Container::setDefault(container_)) {}
    ~ScopedDefaultContainer() { platform::di::Container::setDefault(std::move(previous_)); }
    ScopedDefaultContainer(const ScopedDefaultContainer&) = delete;
    ScopedDefaultContainer& operator=(const ScopedDefaultContainer&) = delete;

    platform::di::Container& operator*() const { return *container_; }
    platform::di::Container* operator->() const { return container_.get(); }
    const std::shared_ptr<platform::di::Container>& get() const { return container_; }

  private:
    std::shared_ptr<platform::di::Container> container_;
    std::shared_ptr<platform::di::Container> previous_;
};
