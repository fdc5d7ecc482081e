/*
 * Builds the responses of the server and sends them, with a script able to step in between. The
 * static methods only make OMResponse values; reply() asks the script for an action on the
 * request's kind and sends the answer as it is, late, altered or not at all. Responses leave
 * through send(), which adds the message id and the envelope, while push() wraps messages that
 * answer no request.
 */
#include "server/Replier.h"

#include <vector>

namespace ombrel::server {

namespace {

// An error response of the kind `extension` names, carrying `message`.
template <typename Extension>
OMResponse errorWithMessage(const Extension& extension, const std::string& message) {
    OMResponse response;
    response.MutableExtension(OMResponseRoot::error_response)
        ->MutableExtension(extension)
        ->set_message(message);
    return response;
}

// The answer with its payload emptied: a response of the expected kind that leaves
// every field out.
OMResponse withoutPayloadFields(OMResponse answer) {
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    answer.GetReflection()->ListFields(answer, &fields);
    for (const auto* field : fields) {
        // Only set fields are listed, and Clear() on a submessage empties it but leaves it
        // present, so the response keeps its kind. Plain fields of the envelope are left as they
        // are.
        if (field->is_extension() && !field->is_repeated() &&
            field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
            answer.GetReflection()->MutableMessage(&answer, field)->Clear();
        }
    }
    return answer;
}

}  // namespace

// The kind is the field number of the payload extension. ListFields() gives the set fields in
// order of their numbers, so with several extensions the lowest counts; with none the result is 0.
int Replier::payloadKind(const google::protobuf::Message& envelope) {
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    envelope.GetReflection()->ListFields(envelope, &fields);
    for (const auto* field : fields) {
        if (field->is_extension()) {
            return field->number();
        }
    }
    return 0;
}

int Replier::requestKind(const OMRequest& request) {
    return payloadKind(request);
}

OMResponse Replier::ack() {
    OMResponse response;
    // Asking for the mutable extension is enough to mark it present, and the empty ack needs
    // nothing more.
    response.MutableExtension(OMResponseRoot::ack_response);
    return response;
}

OMResponse Replier::notFound(const std::string& message) {
    return errorWithMessage(OMResponseRoot::not_found_error_response, message);
}

OMResponse Replier::notAuthorized(const std::string& message) {
    return errorWithMessage(OMResponseRoot::not_authorized_error_response, message);
}

OMResponse Replier::parsingError(const std::string& message) {
    return errorWithMessage(OMResponseRoot::parsing_error_response, message);
}

// Unlike the other errors, this one carries its text in an entry of its exception list, so
// errorWithMessage() does not fit.
OMResponse Replier::internalError(const std::string& message) {
    OMResponse response;
    response.MutableExtension(OMResponseRoot::error_response)
        ->MutableExtension(OMResponseRoot::internal_server_error_response)
        ->add_exception()
        ->set_message(message);
    return response;
}

OMResponse Replier::invalidEmail(OMInvalidEmailError::Cause cause, const std::string& message) {
    OMResponse response;
    auto* error = response.MutableExtension(OMResponseRoot::error_response)
                      ->MutableExtension(OMResponseRoot::invalid_email_error_response);
    error->set_cause(cause);
    error->set_message(message);
    return response;
}

OMResponse Replier::notCarriedOut(const OMRequest& request) {
    return internalError("request " + std::to_string(requestKind(request)) +
                         " is not carried out by this server");
}

void Replier::reply(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                    OMResponse answer) {
    // Read now, because the request is only a reference and a delayed answer is sent after this
    // call has returned.
    int messageId = request.message_id();
    auto action = script_->take(requestKind(request));
    if (!action) {
        send(*connection, std::move(answer), messageId);
        return;
    }
    switch (action->kind) {
        case RequestAction::Kind::Delay: {
            auto timer = std::make_shared<asio::steady_timer>(context_, action->delay);
            // The handler holds the timer, which would otherwise be destroyed, and its wait
            // cancelled, on return. The connection is held weakly, so a delayed answer does not
            // prolong its life and is dropped once it is gone. `this` is a plain pointer: the
            // Replier has to outlive the wait.
            timer->async_wait([this, timer, weak = std::weak_ptr(connection),
                               answer = std::move(answer), messageId](asio::error_code) mutable {
                if (auto connection = weak.lock()) {
                    send(*connection, std::move(answer), messageId);
                }
            });
            return;
        }
        case RequestAction::Kind::Error: {
            OMResponse error;
            *error.MutableExtension(OMResponseRoot::error_response) = action->error;
            send(*connection, std::move(error), messageId);
            return;
        }
        case RequestAction::Kind::WrongPayload: {
            OMResponse wrong;
            // An ack is swapped for another kind and everything else for an ack, so the payload
            // sent differs from the one expected.
            if (answer.HasExtension(OMResponseRoot::ack_response)) {
                wrong.MutableExtension(OMResponseRoot::version_checked_response);
            } else {
                wrong.MutableExtension(OMResponseRoot::ack_response);
            }
            send(*connection, std::move(wrong), messageId);
            return;
        }
        // The request goes unanswered while the connection stays open.
        case RequestAction::Kind::Silence:
            return;
        case RequestAction::Kind::Close:
            connection->close();
            return;
        case RequestAction::Kind::Bare:
            send(*connection, withoutPayloadFields(std::move(answer)), messageId);
            return;
    }
}

void Replier::send(PeerConnection& connection, OMResponse answer, int messageId) {
    // The id of the request goes into the response, scripted errors and wrong payloads included,
    // so that the client can match the two.
    answer.set_message_id(messageId);
    OMClientMessageUp message;
    *message.mutable_response() = std::move(answer);
    // Set before each send, so that a change in the script takes effect from the next message on,
    // even on a connection already in use.
    connection.setWriteChunk(script_->writeChunk());
    connection.send(message);
}

// Pushes do not ask the script for an action, so they are not delayed or replaced here; only the
// write chunk applies to them.
void Replier::push(PeerConnection& connection, const OMPushUp& push) {
    OMClientMessageUp message;
    *message.mutable_push_up() = push;
    connection.setWriteChunk(script_->writeChunk());
    connection.send(message);
}

}  // namespace ombrel::server
