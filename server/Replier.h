#pragma once

#include "envelope/ClientCommon.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/PeerConnection.h"
#include "server/ServerScript.h"

#include <asio.hpp>
#include <google/protobuf/message.h>

#include <memory>

namespace ombrel::server {

// Sends a request's answer the way the script says: as it is, later, as an error,
// with a wrong payload, not at all, or as a close. The session server and every
// conference manager answer through it.
class Replier {
  public:
    Replier(asio::io_context& context, std::shared_ptr<ServerScript> script)
        : context_(context), script_(std::move(script)) {}

    // The extension number of the one payload `request` carries, or 0.
    static int requestKind(const OMRequest& request);
    // The same of any envelope of extensions (a client push).
    static int payloadKind(const google::protobuf::Message& envelope);

    void reply(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
               OMResponse answer);
    void push(PeerConnection& connection, const OMPushUp& push);

    static OMResponse ack();
    static OMResponse notFound(const std::string& message);
    static OMResponse notAuthorized(const std::string& message);
    static OMResponse parsingError(const std::string& message);
    static OMResponse internalError(const std::string& message);
    // An address refused for `cause` (1 malformed, 2 already the login of an account).
    static OMResponse invalidEmail(OMInvalidEmailError::Cause cause, const std::string& message);
    // The answer to a request this server does not carry out: an error, so that no
    // client takes it for done.
    static OMResponse notCarriedOut(const OMRequest& request);

    const std::shared_ptr<ServerScript>& script() const { return script_; }

  private:
    void send(PeerConnection& connection, OMResponse answer, int messageId);

    asio::io_context& context_;
    std::shared_ptr<ServerScript> script_;
};

}  // namespace ombrel::server
