/*
 * Implements a blocking test client over one loopback socket. Outgoing messages are serialized,
 * framed and passed to sendBytes(). Incoming bytes go through fill() into buffer_, and
 * readMessage() cuts them into messages. waitForResponse() and waitForPush() look through pending_
 * first, then read on and store what they were not looking for, so messages may be collected in
 * another order than they arrived. A failed connect, a time-out and a closed connection all end
 * such a wait with an empty result.
 */
#include "tests/server/TestClient.h"

#include "protocol/runtime/FramePrefix.h"

#include <openssl/sha.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace ombrel::testing {

using protocol::FramePrefix;

namespace {
// Upper limit handed to FramePrefix::read(), separate from the server's own maxFrameSize.
constexpr std::size_t kMaxTestFrame = 64 * 1024 * 1024;

// Finds the payload's kind by reflection. ListFields() returns just the fields that are set, in
// order of their numbers, so ordinary ones such as message_id are skipped and the lowest extension
// number wins.
int extensionNumber(const google::protobuf::Message& message) {
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    message.GetReflection()->ListFields(message, &fields);
    for (const auto* field : fields) {
        if (field->is_extension()) {
            return field->number();
        }
    }
    return 0;
}
}  // namespace

int responseKind(const OMResponse& response) {
    return extensionNumber(response);
}

int errorKind(const OMResponse& response) {
    if (!response.HasExtension(OMResponseRoot::error_response)) {
        return 0;
    }
    // The error is itself an extension of error_response, so the search is repeated one level
    // down.
    return extensionNumber(response.GetExtension(OMResponseRoot::error_response));
}

TestClient::TestClient(std::uint16_t port, std::chrono::seconds readTimeout) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Applies to each recv() separately, not to a whole wait that needs several of them.
    timeval timeout{static_cast<time_t>(readTimeout.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Turns off Nagle's algorithm, so that small frames are sent without waiting for earlier ones
    // to be acknowledged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // On failure socket_ stays -1, which the sending and reading methods test for.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    socket_ = fd;
}

TestClient::~TestClient() {
    close();
}

// May be called repeatedly, as the destructor does after an explicit close. buffer_ and pending_
// are kept, so messages already received can still be fetched.
void TestClient::close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

void TestClient::sendBytes(const std::string& bytes) {
    std::size_t sent = 0;
    while (socket_ >= 0 && sent < bytes.size()) {
        // send() may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a SIGPIPE that would end the test program.
        auto n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

int TestClient::sendRequest(const std::function<void(OMRequest&)>& fill) {
    OMClientMessageDown message;
    int id = nextMessageId_++;
    message.mutable_request()->set_message_id(id);
    // `fill` must leave the message id alone: the id returned below is the one waitForResponse()
    // compares.
    fill(*message.mutable_request());
    sendBytes(FramePrefix::frame(message.SerializeAsString()));
    return id;
}

void TestClient::sendPush(const std::function<void(OMPushDown&)>& fill) {
    OMClientMessageDown message;
    fill(*message.mutable_push_down());
    sendBytes(FramePrefix::frame(message.SerializeAsString()));
}

std::optional<OMResponse> TestClient::request(const std::function<void(OMRequest&)>& fill) {
    return waitForResponse(sendRequest(fill));
}

// With requests 1 and 2 sent, waiting for 1 while the response to 2 arrives first puts that one
// into pending_, where a later wait for 2 finds it without reading.
std::optional<OMResponse> TestClient::waitForResponse(int messageId) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->has_response() && it->response().message_id() == messageId) {
            // Copied before erase() destroys the element it lives in.
            OMResponse response = it->response();
            pending_.erase(it);
            return response;
        }
    }
    while (auto message = readMessage()) {
        if (message->has_response() && message->response().message_id() == messageId) {
            return message->response();
        }
        pending_.push_back(std::move(*message));
    }
    return std::nullopt;
}

std::optional<OMPushUp> TestClient::waitForPush(int kind) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->has_push_up() && extensionNumber(it->push_up()) == kind) {
            OMPushUp push = it->push_up();
            pending_.erase(it);
            return push;
        }
    }
    while (auto message = readMessage()) {
        if (message->has_push_up() && extensionNumber(message->push_up()) == kind) {
            return message->push_up();
        }
        pending_.push_back(std::move(*message));
    }
    return std::nullopt;
}

// Reads past whatever still arrives and discards it, so no messages can be fetched from that data
// afterwards. An error other than a time-out, such as a reset, counts as closed.
bool TestClient::waitForClose() {
    if (socket_ < 0) {
        return false;
    }
    char chunk[16 * 1024];
    for (;;) {
        auto n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n > 0) {
            continue;
        }
        // A time-out means the server kept the connection open.
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// Makes one recv() and appends what it got; false covers a time-out, an error and an orderly close
// alike.
bool TestClient::fill() {
    if (socket_ < 0) {
        return false;
    }
    char chunk[16 * 1024];
    auto n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0) {
        return false;
    }
    ++readCalls_;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Takes bytes from buffer_ first and reads more if needed. On failure the bytes gathered so far
// stay there.
std::optional<std::string> TestClient::readRaw(std::size_t count) {
    while (buffer_.size() < count) {
        if (!fill()) {
            return std::nullopt;
        }
    }
    std::string out = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return out;
}

std::optional<OMClientMessageUp> TestClient::readMessage() {
    for (;;) {
        // Parsed anew after each read, since the prefix itself may arrive in pieces. With
        // prefix.size 1 and prefix.length 5, four buffered bytes leave 3, fewer than 5, so another
        // read follows.
        const FramePrefix prefix = FramePrefix::read(buffer_, kMaxTestFrame);
        const bool whole = prefix.status == FramePrefix::Status::Complete &&
                           buffer_.size() - prefix.size >= prefix.length;
        if (whole && prefix.length == 0) {
            buffer_.erase(0, prefix.size);  // an empty frame carries no message
            continue;
        }
        if (whole) {
            OMClientMessageUp message;
            const bool parsed = message.ParseFromArray(buffer_.data() + prefix.size,
                                                       static_cast<int>(prefix.length));
            // Removed even when parsing failed, so that a bad frame is not met again by the next
            // call.
            buffer_.erase(0, prefix.size + prefix.length);
            if (!parsed) {
                return std::nullopt;
            }
            return message;
        }
        // Reading more helps just when the prefix or the payload is incomplete; any other status
        // ends the wait.
        const bool waiting = prefix.status == FramePrefix::Status::NeedMore ||
                             prefix.status == FramePrefix::Status::Complete;
        if (!waiting || !fill()) {
            return std::nullopt;
        }
    }
}

std::string TestClient::sha1(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // The raw digest of 20 bytes, not hex text. The size is passed because the digest may contain
    // zero bytes.
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::optional<OMResponse> TestClient::logIn(const std::string& login, const std::string& password) {
    return request([&](OMRequest& request) {
        auto* payload = request.MutableExtension(OMRequestRoot::login_request);
        payload->set_login(login);
        payload->set_password(sha1(password));
        payload->set_device_type(OMLoginRequest::DEVICE_TYPE_MAC);
    });
}

}  // namespace ombrel::testing
