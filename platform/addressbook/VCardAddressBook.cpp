/*
 * Gathers the cards of one vCard file, or of a folder's vCard files, into a single list. readCards
 * settles what the source is and which files count; readFile loads and parses each one, drawing on
 * a byte budget they all share. A file that cannot be read fails the whole call when it is the
 * source itself, but is only skipped inside a folder.
 */
#include "platform/addressbook/VCardAddressBook.h"

#include "platform/addressbook/VCardReader.h"
#include "platform/error/PlatformErrors.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform::addressbook {

namespace {

constexpr std::string_view kTag = "AddressBook";

bool isVCardFile(const std::filesystem::directory_entry& entry) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored)) {
        return false;
    }
    std::string extension = entry.path().extension().string();
    // The extension is compared in lower case, so "Card.VCF" counts. The lambda takes an unsigned
    // char because tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".vcf" || extension == ".vcard";
}

platform::Error notAccessible(const std::filesystem::path& source, std::string_view why) {
    return platform::Error(kErrorDomain, AddressBookError::NotAccessible,
                           "the address book " + source.string() + " " + std::string(why));
}

}  // namespace

bool VCardAddressBook::readFile(const std::filesystem::path& file, std::vector<VCardRecord>& cards,
                                std::size_t& budget) const {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return false;
    }
    // The tighter of the two limits holds: with a file limit of 1000 bytes and 300 left in the
    // budget, the cap is 300.
    const std::size_t cap = std::min(limits_.maximumFileBytes, budget);
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure) {
        return false;
    }
    if (size > cap) {
        platform::log::warning(kTag, file.filename().string() + " is over " + std::to_string(cap) +
                                         " bytes; not read");
        // An oversized file is not a failure, so a source that is one such file yields an empty
        // list and no error.
        return true;
    }
    // One byte past the size tells a file that grew meanwhile; it is read up to the cap.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size) + 1);
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Only bad() is tested: asking for one byte more than the file holds normally ends in eof and
    // fail, which is expected here.
    if (stream.bad()) {
        return false;
    }
    // A file of 100 bytes is read into 101 and trimmed back to 100. The trim to the cap also keeps
    // the subtraction below from wrapping, as the cap never exceeds the budget.
    bytes.resize(std::min(static_cast<std::size_t>(stream.gcount()), cap));
    budget -= bytes.size();
    VCardReader::Result result = VCardReader(limits_).read(bytes, file.filename().string());
    if (result.skipped > 0) {
        platform::log::info(kTag, file.filename().string() + ": " + std::to_string(result.skipped) +
                                      " card(s) left out");
    }
    std::move(result.cards.begin(), result.cards.end(), std::back_inserter(cards));
    return true;
}

std::optional<std::vector<VCardRecord>> VCardAddressBook::readCards(platform::Error* error) {
    std::error_code failure;
    const auto status = std::filesystem::status(source_, failure);
    std::vector<VCardRecord> cards;
    std::size_t budget = limits_.maximumSourceBytes;
    if (!failure && std::filesystem::is_regular_file(status)) {
        if (!readFile(source_, cards, budget)) {
            platform::setError(error, notAccessible(source_, "cannot be opened"));
            return std::nullopt;
        }
        return cards;
    }
    if (failure || !std::filesystem::is_directory(status)) {
        platform::setError(error, notAccessible(source_, "is neither a file nor a folder"));
        return std::nullopt;
    }
    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator entries(source_, failure);
    if (failure) {
        platform::setError(error, notAccessible(source_, "cannot be listed"));
        return std::nullopt;
    }
    for (const auto& entry : entries) {
        if (isVCardFile(entry)) {
            files.push_back(entry.path());
        }
    }
    // A directory lists its entries in no fixed order. Sorting comes before the cut and before the
    // budget is spent, so the same files are chosen on each read.
    std::sort(files.begin(), files.end());
    if (files.size() > limits_.maximumFilesPerFolder) {
        platform::log::warning(kTag, source_.string() + " holds more than " +
                                         std::to_string(limits_.maximumFilesPerFolder) +
                                         " vCard files; the first ones are read");
        files.resize(limits_.maximumFilesPerFolder);
    }
    for (const auto& file : files) {
        // The budget carries over from file to file. With 100 bytes left, a file of 150 is passed
        // over, and a later one of 80 is still read.
        if (!readFile(file, cards, budget)) {
            platform::log::warning(kTag, file.filename().string() + " cannot be opened; left out");
        }
    }
    // A folder without vCard files gives an empty list, which callers can tell from the none of an
    // inaccessible source.
    return cards;
}

}  // namespace platform::addressbook
