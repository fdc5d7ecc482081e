#pragma once

#include "core/connection/pushes/PushListening.h"
#include "platform/di/Container.h"

#include <memory>
#include <string>
#include <vector>

// Makes the push listeners by class name, in the order in which the aggregator
// calls them. One shared instance; the listeners are made when the container has
// made it, by that container.
class ListenerArrayBuilder {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    // The names of the listener classes, in calling order (those of PushListeners.h).
    static const std::vector<std::string>& getListenerClassesNames();

    // An unknown name is a programming error: std::logic_error
    // "ClassNotFoundException: Class <name> not found".
    void awakeFromContainer(platform::di::Container& container);

    const std::vector<std::shared_ptr<PushListening>>& listenersArray() const { return listeners_; }

  private:
    std::vector<std::shared_ptr<PushListening>> listeners_;
};
