#pragma once

// Whether this file is compiled for a sanitizer: GCC says so with a macro, clang with a
// feature test.
#if defined(__SANITIZE_ADDRESS__)
#define OMBREL_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define OMBREL_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBREL_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define OMBREL_THREAD_SANITIZER 1
#endif
#endif
