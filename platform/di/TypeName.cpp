/*
 * Turns a mangled type name into readable form, or returns the raw name when demangling fails.
 */
#include "platform/di/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace platform::di {

std::string typeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so free must release the result.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return type.name();
    }
    return demangled.get();
}

}  // namespace platform::di
