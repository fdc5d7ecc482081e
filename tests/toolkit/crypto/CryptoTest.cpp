/*
 * Checks the digests against known values. SHA-1 and SHA-256 come back as raw bytes and go through
 * encode() before they are compared, while MD5 comes back as hex text already. One table drives
 * the SHA-1 and MD5 checks, and empty input has a test of its own because the two treat it
 * differently.
 */
#include "platform/hex/Hex.h"
#include "toolkit/KTCrypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::hex::encode;

struct DigestCase {
    std::string text;
    // A null digest makes the loop skip that algorithm for the row.
    const char* sha1;
    const char* md5;
};

// RFC 3174 and RFC 1321 test vectors, and a password with accented letters taken as
// its UTF-8 bytes (values from Python's hashlib).
const DigestCase kVectors[] = {
    {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "8215ef0796a20bcaaae116d3876c664a"},
    {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f", nullptr},
    {"a", nullptr, "0cc175b9c0f1b6a831c399e269772661"},
    {"message digest", nullptr, "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", nullptr, "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", nullptr,
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"p\xC3\xA4ssw\xC3\xB6rd", "f517ddf1d32a112ff1ad55c66d1b12cb38e7e8f7",
     "12841e4ba5e37d2fbfc78458c6714ade"},
};

TEST(CryptoTest, DigestsMatchTheTestVectors) {
    for (const DigestCase& vector : kVectors) {
        // Cut to 20 characters, or a failure in the row of a million letters would print them all.
        SCOPED_TRACE(vector.text.substr(0, 20));
        if (vector.sha1 != nullptr) {
            std::string digest = KTCrypto::encodedDataWithString(vector.text);
            // The raw digest has 20 bytes, which encode() turns into the 40 hex digits of the
            // table.
            EXPECT_EQ(digest.size(), 20u);
            EXPECT_EQ(encode(digest), vector.sha1);
        }
        if (vector.md5 != nullptr) {
            EXPECT_EQ(KTCrypto::stringFromMD5(vector.text), vector.md5);
        }
    }
}

TEST(CryptoTest, EmptyText) {
    EXPECT_EQ(encode(KTCrypto::encodedDataWithString("")),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Empty text yields no MD5 value at all, whereas SHA-1 above gives the digest of zero bytes.
    EXPECT_FALSE(KTCrypto::stringFromMD5(""));
    EXPECT_EQ(encode(KTCrypto::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
