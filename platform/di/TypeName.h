#pragma once

#include <string>
#include <typeinfo>

namespace platform::di {

// The name of a type as its source writes it ("LoginHandler", "platform::Error"):
// the container's names for classes, interfaces and its error texts.
std::string typeName(const std::type_info& type);

template <typename T>
std::string typeName() {
    return typeName(typeid(T));
}

}  // namespace platform::di
