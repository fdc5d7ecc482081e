#include "tests/support/AllocationCounter.h"

#include "tests/support/Sanitizers.h"

#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so that reading it never allocates, not even on a new thread.
thread_local std::atomic<long>* counter = nullptr;

void count() {
    if (counter != nullptr) {
        counter->fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

namespace ombrel::testing {

void countAllocationsOnThisThread(std::atomic<long>* into) {
    counter = into;
}

}  // namespace ombrel::testing

#if defined(OMBREL_THREAD_SANITIZER) && defined(__clang__)
// Clang links the thread sanitizer's runtime into the program, its operator new and
// delete with it, so they cannot be replaced; its allocator's hook is called for every
// allocation instead (malloc's as well as new's).
#include <sanitizer/allocator_interface.h>

namespace {
void onAllocation(const volatile void*, std::size_t) {
    count();
}
void onFree(const volatile void*) {}
[[maybe_unused]] const int kHooked =
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
}  // namespace
#else
// Every form is replaced, so that no block crosses from the runtime's allocator to
// ours; the replacements pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    count();
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
    count();
    auto alignment = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    count();
    auto alignment = static_cast<std::size_t>(align);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif
