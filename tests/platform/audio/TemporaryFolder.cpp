/*
 * Makes a uniquely named folder on construction and deletes it with all its contents on
 * destruction.
 */
#include "tests/platform/audio/TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace ombrel::test {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports failure without throwing filesystem errors, which
    // would end the program in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace ombrel::test
