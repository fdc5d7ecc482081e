#pragma once

#include "platform/addressbook/AddressBook.h"
#include "platform/addressbook/VCardLimits.h"

#include <cstddef>
#include <filesystem>

namespace platform::addressbook {

// An address book of vCard files: one .vcf file, or a folder whose .vcf files are
// read in name order (not its sub-folders). A source that is missing, of another
// kind or refused is not accessible; in a folder, a file that cannot be read or is
// over the size cap is left out with a log line and the others are read.
class VCardAddressBook final : public AddressBook {
  public:
    explicit VCardAddressBook(std::filesystem::path source, VCardLimits limits = {})
        : source_(std::move(source)), limits_(limits) {}

    std::optional<std::vector<VCardRecord>> readCards(platform::Error* error) override;

  private:
    // False when the file cannot be opened; a file over the cap (or over what is left
    // of `budget`, the bytes the source may still take) is left out, logged.
    bool readFile(const std::filesystem::path& file, std::vector<VCardRecord>& cards,
                  std::size_t& budget) const;

    std::filesystem::path source_;
    VCardLimits limits_;
};

}  // namespace platform::addressbook
