#pragma once

#include <atomic>

namespace ombrel::testing {

// Adds one to `counter` for every call of operator new the calling thread makes,
// until it is called again with null, so that a test can show that a real-time path
// allocates nothing while the program's other threads do as they please. A program
// that links AllocationCounter.cpp has every form of operator new and delete replaced
// (under clang's thread sanitizer, whose runtime holds them, the allocator's hook
// counts every allocation instead).
void countAllocationsOnThisThread(std::atomic<long>* counter);

}  // namespace ombrel::testing
