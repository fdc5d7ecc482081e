#pragma once

#include <stdexcept>
#include <string>

namespace platform::di {

// A programming error found by the container: a wiring that can never work.
class ContainerError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Nothing is registered or bound for a needed interface (or for a class the
// container cannot make by itself).
class MissingBindingError : public ContainerError {
  public:
    MissingBindingError(std::string protocolName, std::string propertyName)
        : ContainerError(describe(protocolName, propertyName)),
          protocolName_(std::move(protocolName)),
          propertyName_(std::move(propertyName)) {}

    const std::string& protocolName() const { return protocolName_; }
    // Empty for a direct lookup, which fills no property.
    const std::string& propertyName() const { return propertyName_; }

  private:
    static std::string describe(const std::string& protocol, const std::string& property) {
        if (property.empty()) {
            return "Cannot find an instance that is bound to the protocol '" + protocol + "'";
        }
        return "Cannot find an instance that is bound to the protocol '" + protocol +
               "' to assign to the property '" + property + "'";
    }

    std::string protocolName_;
    std::string propertyName_;
};

// Making an object needs, through its properties, an object that is still being
// made for it: the objects need each other and none of them can be made first.
class CycleError : public ContainerError {
  public:
    using ContainerError::ContainerError;
};

}  // namespace platform::di
