/*
 * Tests 16-bit WAV audio on its way into and out of files. Files for the reader come from the
 * writer, from the sink, or from wav(), which builds the bytes by hand so that single header
 * fields can be wrong, and writeBytes(), which puts them on disk. Failures are checked by error
 * domain and code, not by message text. The source is tested from audio in memory: its output is
 * measured for pitch, and for silence once the audio has run out.
 */
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/WavFileSink.h"
#include "platform/audio/WavFileSource.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;

// The stream is a temporary, so it is flushed and closed when the statement ends and a reader can
// open the path straight away. Opening also truncates, which lets the cases below reuse one file
// name.
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A RIFF header, a format chunk and a data chunk, each field given.
std::vector<unsigned char> wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                               std::uint16_t bits, std::vector<std::int16_t> samples,
                               std::uint32_t claimedDataBytes = 0) {
    std::vector<unsigned char> b;
    // Appends the low n bytes of v, lowest first, as RIFF stores its numbers: put(16, 4) appends
    // 16, 0, 0, 0.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    };
    // Byte by byte: GCC 12 misreads a four-byte range insert into an empty vector as an
    // overflow under -O2.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<unsigned char>(t[i]));
        }
    };
    // Zero means "tell the truth": two bytes for each sample, whatever bits says. Any other value
    // goes into the data chunk's size field while the samples stay as they are, so the header can
    // promise more than the file holds.
    std::uint32_t data =
        claimedDataBytes != 0 ? claimedDataBytes : std::uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36. Two samples give 40. It counts the real samples
    // even when claimedDataBytes is set.
    put(36 + std::uint32_t(samples.size() * 2), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    // Bytes per second, then bytes per frame on the next line: 48000 Hz mono at 16 bits gives
    // 96000 and 2.
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    tag("data");
    put(data, 4);
    for (std::int16_t s : samples) {
        put(std::uint16_t(s), 2);
    }
    return b;
}

TEST(WavFile, WrittenAudioReadsBack) {
    TemporaryFolder folder;
    // Both ends of the 16-bit range and the values next to zero, where a slip in sign or byte
    // order would show. Six samples in two channels make the three frames expected below.
    std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234};
    {
        // The inner scope destroys the writer before the file is read, so destruction alone has to
        // leave a complete file; nothing here closes it.
        audio::WavFileWriter writer;
        ASSERT_TRUE(writer.open(folder.file("out.wav"), 16000, 2, nullptr));
        writer.write(samples.data(), samples.size());
    }
    platform::Error error;
    auto read = audio::readWavFile(folder.file("out.wav"), &error);
    ASSERT_TRUE(read) << error.description;
    EXPECT_EQ(read->sampleRate, 16000u);
    EXPECT_EQ(read->channels, 2u);
    EXPECT_EQ(read->samples, samples);
    EXPECT_EQ(read->frames(), 3u);
}

TEST(WavFile, RefusesWhatIsNot16BitPcm) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        audio::WavError error;
    };
    // Long enough for a RIFF header and with "WAVE" in its place, so the wrong fourth letter has
    // to be noticed.
    std::vector<unsigned char> garbage{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Each built file departs from plain 16-bit PCM in one respect, so the error code points at
    // the check that caught it. The truncated one claims 1000 data bytes and holds 4.
    const Case cases[] = {
        {"not riff", garbage, audio::WavError::NotWav},
        {"float", wav(3, 1, 48000, 32, {1, 2}), audio::WavError::Unsupported},
        {"8-bit", wav(1, 1, 48000, 8, {1, 2}), audio::WavError::Unsupported},
        {"no channels", wav(1, 0, 48000, 16, {1, 2}), audio::WavError::Unsupported},
        {"data chunk longer than the file", wav(1, 1, 48000, 16, {1, 2}, 1000),
         audio::WavError::Truncated},
        {"empty", {}, audio::WavError::NotWav},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        writeBytes(folder.file("bad.wav"), c.bytes);
        // A new error for each case, so a code left by the case before cannot satisfy the check.
        platform::Error error;
        EXPECT_FALSE(audio::readWavFile(folder.file("bad.wav"), &error)) << c.name;
        EXPECT_TRUE(error.is(audio::kWavErrorDomain, int(c.error))) << c.name << ": " << error.code;
    }
    platform::Error error;
    EXPECT_FALSE(audio::readWavFile(folder.file("missing.wav"), &error));
    EXPECT_TRUE(error.is(audio::kWavErrorDomain, int(audio::WavError::CannotOpen)));
    writeBytes(folder.file("big.wav"), wav(1, 1, 48000, 16, std::vector<std::int16_t>(1000)));
    // The last argument is the size limit. 1000 mono samples take 2000 data bytes, 2044 with the
    // header, so the file is well over 100 although its contents are valid.
    EXPECT_FALSE(audio::readWavFile(folder.file("big.wav"), &error, 100));
    EXPECT_TRUE(error.is(audio::kWavErrorDomain, int(audio::WavError::TooLarge)));
}

TEST(WavFileSource, PlaysTheFileAtTheDeviceRateAndLoops) {
    // 100 ms of a 500 Hz tone at 24 kHz, stereo, read at 48 kHz mono.
    std::vector<std::int16_t> stereo(2400 * 2);
    auto tone = audio::SignalGenerator::tone(500.0, 0.5);
    tone.read(stereo.data(), 2400, 2, 24000);
    // The 100 ms hold exactly 50 periods of 500 Hz, so the end joins the start without a jump and
    // looping adds no frequencies of its own.
    audio::WavFileSource source(audio::WavAudio{24000, 2, stereo}, true);
    std::vector<std::int16_t> block(480 * 3);  // 30 blocks make 300 ms: three loops
    std::vector<std::int16_t> all;
    for (int i = 0; i < 30; ++i) {
        source.read(block.data(), 480, 3, 48000);
        for (std::size_t f = 0; f < 480; ++f) {
            // The file has two channels and the device asks for three; the first and the third
            // must carry the same signal. The first alone is kept for the measurement.
            EXPECT_EQ(block[f * 3], block[f * 3 + 2]);
            all.push_back(block[f * 3]);
        }
    }
    // Frames handed over one for one, without converting 24 kHz to 48 kHz, would play twice as
    // fast and put the tone at 1000 Hz. Hence power is required at 500 Hz and ruled out at 1000
    // Hz.
    EXPECT_GT(goertzelPower(all, 500.0, 48000), 0.05);
    EXPECT_LT(goertzelPower(all, 1000.0, 48000), 0.001);

    // Two frames, already at the output rate, against a request for four: with looping off, the
    // last one lies past the end.
    audio::WavFileSource once(audio::WavAudio{48000, 1, {1000, 1000}}, false);
    std::vector<std::int16_t> out(4);
    once.read(out.data(), 4, 1, 48000);
    EXPECT_EQ(out[3], 0);  // silence after the end
}

TEST(WavFileSink, TheSpeakersOutputBecomesAFile) {
    TemporaryFolder folder;
    {
        // The sink is given only a path, so the channel count read back below must have come from
        // the write calls. As with the writer, its scope ends before the file is read.
        audio::WavFileSink sink(folder.file("played.wav"));
        std::vector<std::int16_t> block(960, 7);
        sink.write(block.data(), 480, 2, 48000);
        sink.write(block.data(), 480, 2, 48000);
    }
    auto read = audio::readWavFile(folder.file("played.wav"), nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->frames(), 960u);
    EXPECT_EQ(read->channels, 2u);

    // The parent folders do not exist. Neither construction nor writing may throw; the failure is
    // kept and asked for through error().
    audio::WavFileSink nowhere(folder.file("no/such/folder/x.wav"));
    std::vector<std::int16_t> block(960, 7);
    nowhere.write(block.data(), 480, 2, 48000);
    EXPECT_TRUE(nowhere.error());
}

}  // namespace
}  // namespace ombrel::test
