#pragma once

// Results that carry one plain value.

#include "core/requests/ResultValue.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>
#include <string>

// Yes or no: the protocol version is accepted, the e-mail address is free, the
// account was made.
OMBREL_RESULT(BooleanResult) {
    static std::shared_ptr<BooleanResult> booleanResultWithValue(bool value);

    // "BOOLEAN result 1" or "BOOLEAN result 0".
    std::string description() const override;

    bool value = false;
};

// A GUID: the new photo id of an avatar update.
OMBREL_RESULT(GuidResult) {
    // "GUID response " and the GUID's text.
    std::string description() const override;

    std::optional<KTGUID> guid;
};

// A text; no path of the client makes one.
OMBREL_RESULT(StringResult) {
    std::string value;
};
