#pragma once

#include "server/ServerScript.h"

namespace ombrel::testing {

// A stand-in answer that turns the next request of a kind down, once, as the
// real server does with a caller it does not allow.
inline ombrel::server::RequestAction refusalOnce() {
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;
    return refusal;
}

}  // namespace ombrel::testing
