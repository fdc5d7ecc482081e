// The registry of the connection (responses, client pushes, server pushes, requests)
// decodes every message of the server down to its innermost payload: each error as the
// answer to a request and pushed unasked, and the end of the session.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "envelope/ClientEvent.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/protocol/envelope/WireGolden.h"
#include "tests/protocol/support/ConnectionRegistry.h"

#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wiregolden::bytesFromHex;
using wiregolden::hexFromBytes;

// One error with its two routes to the client. The descriptors are reached through functions, so
// building the table looks none of them up; that happens when a test calls them.
struct ErrorRow {
    int index;
    const char* name;
    const OMExtensionDescriptor& (*inResponse)();
    const OMExtensionDescriptor& (*pushed)();
    // The error message's own encoding: a value in each field it has.
    const char* payload;
};

// GoogleTest uses this to print a parameter; without it, a failure would show the row as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const ErrorRow& row) {
    return out << row.name;
}

// Turns the name into a string and wraps each accessor in a lambda without captures, which
// converts to the plain function pointer the row stores. The accessors are passed in full because
// they do not all follow from the name: LoginFailedError uses loginFailedError and
// loginFailedPushUp.
#define ERROR_ROW(index, name, inResponse, pushed, payload)                                  \
    ErrorRow {                                                                               \
        index, #name,                                                                        \
            []() -> const OMExtensionDescriptor& { return OMResponseRoot::inResponse(); },   \
            []() -> const OMExtensionDescriptor& { return OMPushUpRoot::pushed(); }, payload \
    }

// In the order of their index i: 50010 + i in a response, 70010 + i pushed.
const std::vector<ErrorRow>& errors() {
    // Built on the first call, so the table is ready whenever the test suite asks for its
    // parameters. An empty payload is the valid encoding of a message with no fields set. In the
    // first row, 0A 06 opens a six-byte submessage that holds the strings m and a in its fields 1
    // and 2.
    static const std::vector<ErrorRow> table = {
        ERROR_ROW(0, InternalServerError, internalServerErrorResponse, internalServerErrorPushUp,
                  "0A 06 0A 01 6D 12 01 61"),
        ERROR_ROW(1, TransientError, transientErrorResponse, transientErrorPushUp, ""),
        ERROR_ROW(2, BadProtocolVersionError, badProtocolVersionErrorResponse,
                  badProtocolVersionErrorPushUp, ""),
        ERROR_ROW(3, MaxConferenceUserReachedError, maxConferenceUserReachedErrorResponse,
                  maxConferenceUserReachedErrorPushUp, "08 03"),
        ERROR_ROW(4, CrossInvitationError, crossInvitationErrorResponse, crossInvitationErrorPushUp,
                  ""),
        ERROR_ROW(5, NotAuthorizedError, notAuthorizedErrorResponse, notAuthorizedErrorPushUp,
                  "0A 01 6D 10 05"),
        ERROR_ROW(6, NotFoundError, notFoundErrorResponse, notFoundErrorPushUp, "0A 01 6D"),
        ERROR_ROW(7, AccountNotActivatedError, accountNotActivatedErrorResponse,
                  accountNotActivatedErrorPushUp, "0A 01 6D"),
        ERROR_ROW(8, AlreadyLoggedError, alreadyLoggedErrorResponse, alreadyLoggedErrorPushUp, ""),
        ERROR_ROW(9, LoginFailedError, loginFailedError, loginFailedPushUp, "08 04"),
        ERROR_ROW(10, ParsingError, parsingErrorResponse, parsingErrorPushUp, "0A 01 6D 10 06"),
        ERROR_ROW(11, InvalidEmailError, invalidEmailErrorResponse, invalidEmailErrorPushUp,
                  "0A 01 6D 10 04"),
    };
    return table;
}

#undef ERROR_ROW

// The error message of `descriptor`'s payload class, decoded from the row's bytes.
std::unique_ptr<google::protobuf::Message> errorMessage(const OMExtensionDescriptor& descriptor,
                                                        const ErrorRow& row) {
    // New creates an empty message of the same concrete class as the default value, so one
    // function serves every error without naming its type. The caller owns the result.
    std::unique_ptr<google::protobuf::Message> message(descriptor.defaultValue().New());
    EXPECT_TRUE(message->ParseFromString(bytesFromHex(row.payload)));
    return message;
}

// Returns null after recording a failure, so each test asserts on the result before using it.
std::shared_ptr<const OMClientMessageUp> decode(const std::string& wire) {
    platform::Error error;
    auto message = OMClientMessageUp::parseFromData(wire, connectionRegistry(), &error);
    EXPECT_TRUE(message) << error.description;
    return message;
}

// `found` is an error of the expected class carrying the row's fields.
void expectOnlyError(const google::protobuf::Message* found,
                     const google::protobuf::Message& expectedPayload, const ErrorRow& row) {
    // This assertion leaves just this function, before the null pointer would be used below; the
    // calling test carries on.
    ASSERT_NE(found, nullptr) << "no error found";
    // Comparing addresses is enough, since each generated message class has a single descriptor.
    EXPECT_EQ(found->GetDescriptor(), expectedPayload.GetDescriptor());
    // The row's text is turned into bytes and back, so its spacing cannot cause a mismatch.
    EXPECT_EQ(hexFromBytes(found->SerializeAsString()), hexFromBytes(bytesFromHex(row.payload)));
}

// The fixture holds no state of its own; it ties both parameterised tests to the table, so each
// runs once per row.
class ConnectionDecodeErrorTest : public testing::TestWithParam<ErrorRow> {};

TEST_P(ConnectionDecodeErrorTest, ErrorAnsweringARequestIsFoundInsideTheErrorResponse) {
    const ErrorRow& row = GetParam();
    const OMExtensionDescriptor& descriptor = row.inResponse();
    // Guards the table itself: a row with the wrong accessor or index stops here. Row 5, for
    // instance, must have number 50015.
    ASSERT_EQ(descriptor.number(), 50010 + row.index);
    auto payload = errorMessage(descriptor, row);

    // The message is built from the inside out, error, error response, response, then the client's
    // message, because each layer needs the finished one it contains.
    auto errorResponse = OMErrorResponse::builder().setExtension(descriptor, *payload).build();
    auto response = OMResponse::builder()
                        .setMessageId(9)
                        .setExtension(OMResponseRoot::errorResponse(), errorResponse)
                        .build();
    // The encoding and decoding step is the point of the test: the error must be recognised again
    // from its bytes through the connection's registry.
    auto message = decode(OMClientMessageUp::builder().setResponse(response).build()->encode());
    ASSERT_TRUE(message);

    ASSERT_TRUE(message->hasResponse());
    EXPECT_FALSE(message->hasPushUp());
    EXPECT_EQ(message->response().messageId(), 9);
    ASSERT_TRUE(message->response().hasExtension(OMResponseRoot::errorResponse()));
    const OMErrorResponse& error =
        message->response().getExtension(OMResponseRoot::errorResponse());
    EXPECT_TRUE(error.hasExtension(descriptor));
    // getFirstExtension is given no descriptor, so the class it returns shows what the decoder
    // made of the payload.
    expectOnlyError(error.getFirstExtension(), *payload, row);
}

TEST_P(ConnectionDecodeErrorTest, SameErrorPushedIsFoundInsideTheErrorPush) {
    const ErrorRow& row = GetParam();
    const OMExtensionDescriptor& descriptor = row.pushed();
    ASSERT_EQ(descriptor.number(), 70010 + row.index);
    auto payload = errorMessage(descriptor, row);
    // Ties the two tables of numbers together: 50010 + i and 70010 + i must lead to the same
    // message class, even though the extensions differ.
    EXPECT_EQ(payload->GetDescriptor(), row.inResponse().payloadType())
        << "an error is the same message whichever way it travels";

    // Same nesting as for a response, but through the push: the error sits in an error push, which
    // is an extension of the push itself.
    auto errorPush = OMErrorPushUp::builder().setExtension(descriptor, *payload).build();
    auto push = OMPushUp::builder().setExtension(OMPushUpRoot::errorPushUp(), errorPush).build();
    auto message = decode(OMClientMessageUp::builder().setPushUp(push).build()->encode());
    ASSERT_TRUE(message);

    ASSERT_TRUE(message->hasPushUp());
    EXPECT_FALSE(message->hasResponse());
    ASSERT_TRUE(message->pushUp().hasExtension(OMPushUpRoot::errorPushUp()));
    const OMErrorPushUp& error = message->pushUp().getExtension(OMPushUpRoot::errorPushUp());
    EXPECT_TRUE(error.hasExtension(descriptor));
    expectOnlyError(error.getFirstExtension(), *payload, row);
}

INSTANTIATE_TEST_SUITE_P(Errors, ConnectionDecodeErrorTest, testing::ValuesIn(errors()),
                         [](const testing::TestParamInfo<ErrorRow>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique. The class names in the table meet
                             // both conditions.
                             return std::string(info.param.name);
                         });

TEST(ConnectionDecodeTest, SessionEndedEventIsFoundInsideTheSystemPush) {
    // Read by hand: 12 08 is field 2 with eight bytes, the push. In it, 82 C4 13 is the key
    // 320002, field 40000, with four bytes. Those hold D2 A6 1D, the key 480082, field 60010, with
    // length 0.
    auto message = decode(bytesFromHex("12 08 82 C4 13 04 D2 A6 1D 00"));
    ASSERT_TRUE(message);

    ASSERT_TRUE(message->hasPushUp());
    ASSERT_TRUE(message->pushUp().hasExtension(OMPushUpRoot::systemPushUp()));
    const OMSystemPushUp& system = message->pushUp().getExtension(OMPushUpRoot::systemPushUp());
    // The event has no content, so its presence rests on the key and zero length alone; decoding
    // must not drop it.
    ASSERT_TRUE(system.hasExtension(OMPushUpRoot::sessionEndedPushUp()));
    ASSERT_NE(system.getFirstExtension(), nullptr);
    EXPECT_EQ(system.getFirstExtension()->GetDescriptor(), OMSessionEndedEvent::descriptor());
    // Had the registry not known the event's number, it would have ended up among the unknown
    // fields.
    EXPECT_TRUE(system.unknown_fields().empty());
}

TEST(ConnectionDecodeTest, RegistryHoldsEveryFamilyWithoutCollisions) {
    // Each family is registered on its own, so its size is counted before it can collide with
    // another.
    OMExtensionRegistry perFamily[4];
    OMResponseRoot::registerAllExtensions(perFamily[0]);
    OMPushDownRoot::registerAllExtensions(perFamily[1]);
    OMPushUpRoot::registerAllExtensions(perFamily[2]);
    OMRequestRoot::registerAllExtensions(perFamily[3]);

    std::size_t sum = 0;
    for (const OMExtensionRegistry& family : perFamily) {
        sum += family.size();
    }
    // The combined registry would be smaller than the sum if a family were left out, or if two
    // families' extensions collided and one entry were kept for both.
    EXPECT_EQ(connectionRegistry().size(), sum);
}

}  // namespace
