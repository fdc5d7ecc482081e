#pragma once

#include <string_view>

// The error domains and codes of the platform stand-ins, each declared once here.

namespace platform::audio {

inline constexpr std::string_view kPulseAudioErrorDomain = "PulseAudioErrorDomain";
enum class PulseError { NoServer = 1, StreamFailed = 2 };

inline constexpr std::string_view kWavErrorDomain = "WavFileErrorDomain";
enum class WavError { CannotOpen = 1, NotWav = 2, Unsupported = 3, Truncated = 4, TooLarge = 5 };

}  // namespace platform::audio

namespace platform::addressbook {

// The address book's source cannot be read: missing, not a file or folder, or
// refused. The description names the path.
inline constexpr std::string_view kErrorDomain = "AddressBookErrorDomain";
enum class AddressBookError { NotAccessible = 1 };

}  // namespace platform::addressbook

namespace platform::defaults {

// The code is the errno of the failed file operation.
inline constexpr std::string_view kErrorDomain = "UserDefaultsErrorDomain";

}  // namespace platform::defaults

namespace platform::secrets {

// Codes of our own; a refusal of the Secret Service carries the service's own code.
inline constexpr std::string_view kErrorDomain = "SecretStoreErrorDomain";
enum class SecretStoreError { NotText = 1, Refused = 2 };

}  // namespace platform::secrets

namespace platform::url {

// A transfer that did not end in a usable answer. The description names the cause
// (the library's text, or the HTTP status), never the body.
inline constexpr std::string_view kErrorDomain = "UrlLoadingErrorDomain";
enum class UrlError {
    TransferFailed = 1,  // no connection, refused certificate, time-out, ...
    HttpStatus = 2,      // the server answered 400 or more
    TooLarge = 3,        // the body passed the caller's cap
    BadAddress = 4,
};

}  // namespace platform::url

namespace platform::xml {

inline constexpr std::string_view kErrorDomain = "XmlReaderErrorDomain";
enum class XmlError {
    Malformed = 1,
    DocumentTypeRefused = 2,  // a DOCTYPE or entity declaration
    TooLarge = 3,
};

}  // namespace platform::xml

namespace platform::webrtc {

inline constexpr std::string_view kWebRtcErrorDomain = "WebRtcErrorDomain";
enum class WebRtcError {
    PeerConnectionRefused = 1,  // the library made no peer connection
    NoAudioDeviceModule = 2,
    FactoryNotStarted = 3,
};

}  // namespace platform::webrtc
