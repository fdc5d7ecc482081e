/*
 * Reads 16-bit PCM WAV data into memory and writes such files piece by piece. readWavFile() loads
 * the whole file and leaves the parsing to readWavData(), which walks the chunks until it meets
 * the samples. The writer goes from open() through any number of write() calls to close(), and
 * writes its header twice because the data size is known only at the end.
 */
#include "platform/audio/WavFile.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::audio {
namespace {

// Putting the bytes together by shifts works on any host byte order and alignment: 80 BB 00 00
// gives 48000. Each byte is widened first, since shifting a plain int by 24 could reach its sign
// bit.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

std::optional<WavAudio> fail(Error* error, WavError code, std::string text) {
    setError(error, Error(kWavErrorDomain, code, std::move(text)));
    return std::nullopt;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::optional<WavAudio> readWavFile(const std::string& path, Error* error, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(error, WavError::CannotOpen, "Cannot open " + path);
    }
    in.seekg(0, std::ios::end);
    auto size = static_cast<std::size_t>(in.tellg());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) {
        return fail(error, WavError::TooLarge, "WAV file too large: " + path);
    }
    in.seekg(0);
    std::vector<unsigned char> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return readWavData(bytes, path, error);
}

std::optional<WavAudio> readWavData(std::span<const unsigned char> bytes, const std::string& path,
                                    Error* error) {
    const std::size_t size = bytes.size();
    // The length test comes first so that neither comparison reads past a short span. The size
    // field in bytes 4 to 7 is not used; the span's real length bounds the walk.
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(error, WavError::NotWav, "Not a WAV file: " + path);
    }
    WavAudio audio;
    bool haveFormat = false;
    std::size_t pos = 12;
    // Fewer than eight bytes left cannot hold a chunk header and end the walk.
    while (pos + 8 <= size) {
        const unsigned char* chunk = bytes.data() + pos;
        std::size_t chunkSize = le32(chunk + 4);
        std::size_t body = pos + 8;
        // The loop condition guarantees body <= size, so this subtraction cannot wrap, whereas
        // body + chunkSize could where size_t has 32 bits.
        if (chunkSize > size - body) {
            return fail(error, WavError::Truncated, "WAV chunk runs past the end: " + path);
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) {
                return fail(error, WavError::NotWav, "WAV format chunk too short: " + path);
            }
            const unsigned char* f = bytes.data() + body;
            std::uint16_t format = le16(f);
            // The sub-format lies at offset 24 and needs 26 bytes. A shorter extensible chunk
            // keeps its code and is refused below as unsupported.
            if (format == kFormatExtensible && chunkSize >= 26) {
                format = le16(f + 24);  // the sub-format's first two bytes
            }
            audio.channels = le16(f + 2);
            audio.sampleRate = le32(f + 4);
            std::uint16_t bits = le16(f + 14);
            // Refusing zero channels here also protects the remainder taken in the data branch.
            if (format != kFormatPcm || bits != 16 || audio.channels == 0 ||
                audio.sampleRate == 0) {
                return fail(error, WavError::Unsupported,
                            "Only 16-bit PCM WAV files are supported: " + path);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return fail(error, WavError::NotWav, "WAV data before its format: " + path);
            }
            std::size_t count = chunkSize / 2;
            // Drops an incomplete last frame: 11 bytes of stereo make 5 samples, of which 4 are
            // kept.
            count -= count % audio.channels;
            audio.samples.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                audio.samples[i] = static_cast<std::int16_t>(le16(bytes.data() + body + 2 * i));
            }
            return audio;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a 5-byte chunk
        // at 12 has its body at 20 and the next chunk at 26. If the pad is absent at the end, pos
        // passes size and the loop stops.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return fail(error, WavError::Truncated, "WAV file without data: " + path);
}

WavFileWriter::~WavFileWriter() {
    close();
}

bool WavFileWriter::open(const std::string& path, std::uint32_t sampleRate, std::size_t channels,
                         Error* error) {
    // Reusing the writer completes the previous file before its state is reset.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        setError(error, Error(kWavErrorDomain, static_cast<int>(WavError::CannotOpen),
                              "Cannot create " + path));
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    // Reserves the 44 header bytes with a data size of zero, so samples land behind them.
    writeHeader();
    return true;
}

// The count covers all channels together, not frames. Without an open file the samples are
// dropped.
void WavFileWriter::write(const std::int16_t* samples, std::size_t count) {
    if (file_ == nullptr) {
        return;
    }
    std::vector<unsigned char> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    // Adds what fwrite() accepted, not what was asked for, so a short write is not counted as
    // data.
    dataBytes_ += std::fwrite(bytes.data(), 1, bytes.size(), file_);
}

void WavFileWriter::close() {
    if (file_ == nullptr) {
        return;
    }
    // The final header must overwrite the first one before the file is closed. Clearing the
    // pointer afterwards lets the destructor follow an explicit close() without effect.
    std::fseek(file_, 0, SEEK_SET);
    writeHeader();
    std::fclose(file_);
    file_ = nullptr;
}

void WavFileWriter::writeHeader() {
    std::array<unsigned char, 44> h{};
    // The outer size is the data plus the 36 header bytes after that field, so the cap keeps the
    // sum within 32 bits. Longer data stays in the file, but the header states the cap.
    auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + data);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, kFormatPcm);
    put16(h.data() + 22, static_cast<std::uint16_t>(channels_));
    put32(h.data() + 24, sampleRate_);
    // Bytes per second, then bytes per frame: 48000 Hz in stereo gives 192000 and 4.
    put32(h.data() + 28, static_cast<std::uint32_t>(sampleRate_ * channels_ * 2));
    put16(h.data() + 32, static_cast<std::uint16_t>(channels_ * 2));
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, data);
    std::fwrite(h.data(), 1, h.size(), file_);
}

}  // namespace platform::audio
