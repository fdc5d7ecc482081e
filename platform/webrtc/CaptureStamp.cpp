/*
 * Keeps one optional block number per thread. Scopes restore the number they replaced, so nested
 * ones must end in reverse order.
 */
#include "platform/webrtc/CaptureStamp.h"

namespace platform::webrtc {
namespace {

thread_local std::optional<std::uint64_t> stampOfThread;

}  // namespace

std::optional<std::uint64_t> CaptureStamp::current() {
    return stampOfThread;
}

CaptureStamp::Scope::Scope(std::optional<std::uint64_t> block) : previous_(stampOfThread) {
    stampOfThread = block;
}

CaptureStamp::Scope::~Scope() {
    stampOfThread = previous_;
}

}  // namespace platform::webrtc
