#pragma once

#include <string>
#include <string_view>

// Names the calling thread, so that debuggers, `top -H` and crash reports show
// which part of the client a thread belongs to. The kernel keeps at most 15
// characters; longer names are cut.
void KTSetCurrentThreadName(std::string_view name);

// The name of the calling thread as the kernel keeps it.
std::string KTCurrentThreadName();
