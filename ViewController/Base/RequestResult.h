#pragma once

#include "core/connection/requests/ResponseBase.h"

#include <any>
#include <memory>

// The result object a request delivered, as the type the screen expects; none when
// the result is empty or of another type.
template <typename Result>
std::shared_ptr<Result> requestResultAs(const std::any& result) {
    const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result);
    return response ? std::dynamic_pointer_cast<Result>(*response) : nullptr;
}
