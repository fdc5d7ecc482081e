#include "toolkit/KTThreadName.h"

#include <pthread.h>

namespace {

// The kernel's limit for a thread name, without the terminating zero.
constexpr std::size_t kMaximumThreadNameLength = 15;

}  // namespace

void KTSetCurrentThreadName(std::string_view name) {
    std::string cut(name.substr(0, kMaximumThreadNameLength));
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string KTCurrentThreadName() {
    char name[kMaximumThreadNameLength + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) {
        return {};
    }
    return name;
}
