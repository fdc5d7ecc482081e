#pragma once

#include <cstddef>

namespace platform::addressbook {

// What the vCard reader accepts of a source. vCard files come from anywhere (an
// export, a download, a synchronised folder), so every size is capped: a file over
// its cap is not read, a card over a cap is skipped and logged, and nothing makes
// the reader hold more than a file's cap plus one card.
struct VCardLimits {
    // A large address book with photos exports to a few megabytes.
    std::size_t maximumFileBytes = 32 * 1024 * 1024;
    // One unfolded line: an inline photo is the longest, base64 of the photo cap.
    std::size_t maximumLineBytes = 3 * 1024 * 1024;
    std::size_t maximumCardsPerFile = 20000;
    // A person has a handful of properties; thousands mean a broken or hostile card.
    std::size_t maximumPropertiesPerCard = 500;
    // Decoded bytes of a photo; an avatar needs far less.
    std::size_t maximumPhotoBytes = 2 * 1024 * 1024;
    // All files of a source together; with the caps above it bounds what one read
    // holds in memory (decoded photos are smaller than their text).
    std::size_t maximumSourceBytes = 64 * 1024 * 1024;
    // Of a folder source, the .vcf files read (in name order).
    std::size_t maximumFilesPerFolder = 2000;
};

}  // namespace platform::addressbook
