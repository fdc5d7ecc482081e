#pragma once

namespace platform::di {

// Common base of the classes that the container hands out by class name: request
// handlers are found from their request's class name and used through their base.
// Classes looked up only by type need not derive from it.
class Object {
  public:
    virtual ~Object() = default;
};

}  // namespace platform::di
