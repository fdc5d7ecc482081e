#pragma once

#include "envelope/ClientCommon.pb.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace ombrel::testing {

// A small blocking client of the session protocol over a loopback socket, for the
// server's tests: it frames what it sends, cuts what it reads into frames and keeps
// pushes aside while it waits for a response. Every wait is bounded.
class TestClient {
  public:
    // Every read waits at most `readTimeout` (generous: reached only when the server
    // misbehaves).
    explicit TestClient(std::uint16_t port,
                        std::chrono::seconds readTimeout = std::chrono::seconds(10));
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool isConnected() const { return socket_ >= 0; }

    // Sends `fill`'s request with a fresh message id and waits for its response.
    std::optional<OMResponse> request(const std::function<void(OMRequest&)>& fill);
    // Sends a request and returns its message id without waiting.
    int sendRequest(const std::function<void(OMRequest&)>& fill);
    std::optional<OMResponse> waitForResponse(int messageId);
    void sendPush(const std::function<void(OMPushDown&)>& fill);
    void sendBytes(const std::string& bytes);

    // The first push carrying extension `kind`, received or still to come.
    std::optional<OMPushUp> waitForPush(int kind);
    // True when the server closes the connection within the wait.
    bool waitForClose();
    // Every byte received so far and not yet cut into messages, plus `more` bytes.
    std::optional<std::string> readRaw(std::size_t count);
    // How many separate reads the last responses took (one per socket read).
    int readCalls() const { return readCalls_; }

    void close();

    // Log-in with the demo digest of `password`'s text; the response.
    std::optional<OMResponse> logIn(const std::string& login, const std::string& password);

    static std::string sha1(const std::string& text);

  private:
    std::optional<OMClientMessageUp> readMessage();
    bool fill();

    int socket_ = -1;
    std::string buffer_;
    std::deque<OMClientMessageUp> pending_;
    int nextMessageId_ = 1;
    int readCalls_ = 0;
};

// The extension number of the one payload of `response`, 0 when it has none.
int responseKind(const OMResponse& response);
// The number of the error inside an error response, 0 when it is none.
int errorKind(const OMResponse& response);

}  // namespace ombrel::testing
