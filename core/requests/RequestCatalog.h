#pragma once

#include "core/requests/RequestRecord.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

// One request class of the client's vocabulary, as its declaration states it.
struct RequestClassInfo {
    std::string_view className;
    RequestKind kind;
    bool hasHandler;  // false for the few requests that no path makes and no handler runs
    std::shared_ptr<KTBaseRequest> (*make)();  // a new request of the class, fields empty

    // "Login" for "LoginRequest": the type its identifier carries.
    std::string type() const;
    // "LoginHandler" for "LoginRequest": the class the handler factory makes for it.
    std::string handlerName() const;
};

// Every request class the client can send, grouped by area, each once: for code
// that walks the vocabulary, such as the test that finds each class's handler.
std::span<const RequestClassInfo> allRequestClasses();

// The class of that name, or none.
const RequestClassInfo* requestClassNamed(std::string_view className);
