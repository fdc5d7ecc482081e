/*
 * Builds a device entry from text of any length, cut to fit fixed, zero-filled buffers.
 */
#include "Media/engine/AudioDevice.h"

#include <cstring>

namespace ombrel {
namespace {

void copyCut(std::string_view text, char (&out)[AudioDevice::kTextSize]) {
    std::size_t n =
        text.size() < AudioDevice::kTextSize - 1 ? text.size() : AudioDevice::kTextSize - 1;
    // text[n] is the first byte left out. If "é" (C3 A9) straddles the limit, text[n] is A9, so n
    // steps back to C3 and both bytes are dropped.
    if (n < text.size()) {
        // Back off continuation bytes so that no character is cut in half.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) {
            --n;
        }
    }
    std::memcpy(out, text.data(), n);
    std::memset(out + n, 0, AudioDevice::kTextSize - n);
}

}  // namespace

AudioDevice AudioDevice::make(std::int32_t index, std::string_view name,
                              std::string_view uniqueId) {
    AudioDevice device;
    device.index = index;
    copyCut(name, device.name);
    copyCut(uniqueId, device.uniqueId);
    return device;
}

}  // namespace ombrel
