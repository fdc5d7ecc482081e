/*
 * Fetches an https address into memory with libcurl, blocking the caller until the transfer ends.
 * load() escapes the address, sets up one handle for the call and lets appendBody() collect the
 * body in a Transfer on its stack. A body above the cap, a failed transfer and an HTTP status of
 * 400 or more each become an Error of their own kind with no response.
 */
#include "platform/url/UrlLoader.h"

#include "platform/error/PlatformErrors.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform::url {

namespace {

constexpr long kMaximumRedirects = 5;

// call_once makes concurrent first loads wait until the global set-up is complete, so no handle is
// created before it.
void initialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    std::size_t maximumBytes = 0;
    bool tooLarge = false;
};

// libcurl calls this for each chunk. With a cap of 10 and 8 bytes held, a chunk of 2 is taken and
// a chunk of 3 is refused whole. `tooLarge` lets load() tell this refusal from other write errors.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maximumBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer->body.append(data, bytes);
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::optional<UrlResponse> load(const UrlRequest& request, Error* error) {
    initialiseLibraryOnce();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        setError(error, Error(kErrorDomain, UrlError::TransferFailed, "no transfer handle"));
        return std::nullopt;
    }
    const std::string address = percentEscaped(request.address);
    if (address.empty()) {
        setError(error, Error(kErrorDomain, UrlError::BadAddress, "empty address"));
        return std::nullopt;
    }

    Transfer transfer;
    transfer.maximumBytes = request.maximumBytes;
    char reason[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        // curl_slist_append returns the head of the list, which is the same pointer once the list
        // exists. Without release(), reset() would free the list it had just been given.
        headers.reset(curl_slist_append(headers.release(), header));
    }

    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // The limit covers redirects as well: an https address that redirects to http ends as a failed
    // transfer.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaximumRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.certificateAuthorityFile.empty()) {
        // Replaces libcurl's default authorities for this transfer; with no file given, the
        // defaults stay in force.
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.certificateAuthorityFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM, thread-safe
    // libcurl keeps the pointers to the header list, the transfer and the error buffer, not
    // copies, so all three must live until the perform call returns.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    // Refuses an announced length above the cap before any of the body arrives; the
    // write callback holds the cap for bodies without a length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.maximumBytes));

    const CURLcode code = curl_easy_perform(curl);
    // Tested before the general failure, since a refusal by appendBody() also arrives as an error
    // code and would otherwise be reported as TransferFailed.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        setError(error, Error(kErrorDomain, UrlError::TooLarge,
                              "body above " + std::to_string(request.maximumBytes) + " bytes"));
        return std::nullopt;
    }
    if (code != CURLE_OK) {
        // libcurl may leave the buffer empty, so the general text for the code serves as a
        // fallback.
        setError(error, Error(kErrorDomain, UrlError::TransferFailed,
                              reason[0] != '\0' ? std::string(reason)
                                                : std::string(curl_easy_strerror(code))));
        return std::nullopt;
    }
    UrlResponse response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // libcurl counts a 404 as a completed transfer, so the status needs its own test; the body
    // received with it is discarded.
    if (response.status >= 400) {
        setError(error, Error(kErrorDomain, UrlError::HttpStatus,
                              "HTTP status " + std::to_string(response.status)));
        return std::nullopt;
    }
    response.body = std::move(transfer.body);
    return response;
}

// Escapes byte by byte: a space (0x20) becomes "%20", and a two-byte UTF-8 character C3 A9 becomes
// "%C3%A9". A '%' passes unchanged, so an address already escaped is not escaped twice. Empty
// input gives empty output, which load() reports as BadAddress.
std::string percentEscaped(const std::string& address) {
    static constexpr std::string_view kUnsafe = " \"<>\\^`{|}";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(address.size());
    for (const char c : address) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and the shift
        // would give a wrong index into kDigits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || kUnsafe.find(c) != std::string_view::npos) {
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0x0f];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace platform::url
