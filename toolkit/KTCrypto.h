#pragma once

#include <optional>
#include <string>
#include <string_view>

// Digests of texts. Byte strings are std::string, as in the protocol messages.
class KTCrypto {
  public:
    // The password digest: the 20-byte SHA-1 of the text's UTF-8 bytes. This is what
    // log-in, account creation and password change send as the password.
    static std::string encodedDataWithString(std::string_view text);

    // The MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits; none for
    // the empty text.
    static std::optional<std::string> stringFromMD5(std::string_view text);

    // The 32-byte SHA-256 of the text's UTF-8 bytes.
    static std::string sha256(std::string_view text);
};
