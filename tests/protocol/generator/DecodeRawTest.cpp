// protoc's own reading of an encoding made through the generated API shows the field
// numbers and nesting the definitions give.
#include "GeneratorTest.pb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs `protoc --decode_raw` over `bytes`; its output, or empty on failure.
std::string decodeRaw(const std::string& bytes) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's input.
    const std::filesystem::path input = std::filesystem::temp_directory_path() /
                                        ("om-decode-raw-" + std::to_string(::getpid()) + ".bin");
    {
        // The inner block ends the stream's life, which flushes and closes the file before protoc
        // opens it.
        std::ofstream file(input, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string command =
        std::string("'") + OMBREL_PROTOC + "' --decode_raw < '" + input.string() + "'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        // A line longer than 255 characters arrives in several pieces, which the appending joins
        // again.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        // A nonzero status also discards output already read, so a failed run cannot pass for a
        // partial reading.
        if (::pclose(pipe) != 0) {
            output.clear();
        }
    }
    std::filesystem::remove(input);
    return output;
}

TEST(DecodeRaw, ProtocReadsTheFieldNumbersOfAnEncodedEnvelope) {
    // The single letters matter: with no definitions at hand, protoc prints a length-delimited
    // field as a nested message if its bytes parse as one. "g" and "c" do not, so they appear as
    // strings.
    auto join = OMTestJoinRequest::builder()
                    .setCount(3)
                    .addGuestIds("g")
                    .setOfferBuilder(OMTestJoinRequest_Offer::builder().addSessionCandidates(
                        OMTestSessionCandidate::builder().setCandidate("c")))
                    .setMuted(false)
                    .build();
    // The message id is set last but expected first, as output follows field numbers and not the
    // order of the setters.
    auto envelope = OMTestEnvelope::builder()
                        .setExtension(OMGeneratorTestRoot::joinRequest(), join)
                        .setMessageId(7)
                        .build();
    EXPECT_EQ(decodeRaw(envelope->encode()),
              "1: 7\n"
              "110 {\n"
              "  4 {\n"
              "    2 {\n"
              "      3: \"c\"\n"
              "    }\n"
              "  }\n"
              "  7: \"g\"\n"
              "  10: 3\n"
              "  12: 0\n"
              "}\n");
}

}  // namespace
