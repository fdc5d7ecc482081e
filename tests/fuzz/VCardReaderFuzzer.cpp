// Feeds arbitrary bytes to the vCard reader under tight caps, so that the caps are
// reached often. Whatever the bytes, reading ends; every card read keeps its text
// within the line cap and its photo within the photo cap.
#include "platform/addressbook/VCardReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::addressbook::VCardLimits limits;
    limits.maximumFileBytes = 64 * 1024;
    limits.maximumLineBytes = 2048;
    limits.maximumPropertiesPerCard = 32;
    limits.maximumPhotoBytes = 512;
    limits.maximumCardsPerFile = 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto result = platform::addressbook::VCardReader(limits).read(bytes, "fuzz.vcf");
    if (result.cards.size() > limits.maximumCardsPerFile) {
        std::abort();
    }
    for (const auto& card : result.cards) {
        if (card.photo.size() > limits.maximumPhotoBytes ||
            card.formattedName.size() > limits.maximumLineBytes) {
            std::abort();
        }
    }
    return 0;
}
