#pragma once

#include <any>
#include <cstdint>

// The base of every result that a two-way request answers with. Results reach
// asynchronous callers as a std::any holding a std::shared_ptr<ResponseBase>.
class ResponseBase {
  public:
    virtual ~ResponseBase() = default;

    // The result's payload object, for the screens' data loading; the base has none.
    virtual std::any unbox() const { return {}; }

    // The class every result travels as inside that std::any, named on each result
    // class for the screens' typed handlers, whose layer cannot name this one.
    using DeliveredAs = ResponseBase;

    std::int32_t exceptionType = 0;
};
