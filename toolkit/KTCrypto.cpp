/*
 * Hashes texts through OpenSSL's EVP interface. The public methods differ in the algorithm they
 * pass to one shared helper, which returns raw digest bytes; the MD5 method then turns those bytes
 * into hexadecimal text.
 */
#include "toolkit/KTCrypto.h"

#include "platform/hex/Hex.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

std::string digest(const EVP_MD* algorithm, std::string_view text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), value, &length) != 1) {
        // Only an OpenSSL without the built-in digests gets here.
        throw std::runtime_error("the message digest is not available");
    }
    // The length is passed explicitly because a digest can contain zero bytes, at which a
    // conversion from a plain C string would stop.
    return std::string(reinterpret_cast<const char*>(value), length);
}

}  // namespace

std::string KTCrypto::encodedDataWithString(std::string_view text) {
    return digest(EVP_sha1(), text);
}

std::optional<std::string> KTCrypto::stringFromMD5(std::string_view text) {
    // Empty text is refused here, although the helper itself would hash it.
    if (text.empty()) {
        return std::nullopt;
    }
    return platform::hex::encode(digest(EVP_md5(), text));
}

std::string KTCrypto::sha256(std::string_view text) {
    return digest(EVP_sha256(), text);
}
