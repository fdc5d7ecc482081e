// The request registry: every request has its number, its payload class and its
// accessor on OMRequestRoot, and travels under that number inside the client's
// envelope as an independent decoder reads it.
#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "requests/Request.pb.h"
#include "tests/protocol/envelope/WireGolden.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Checks the request registry against a hand-written table that ties each number to a payload
// class, an accessor and a default instance. One parameterised test compares every entry with the
// runtime's own descriptor. The remaining tests take the table as a whole: its size, order and
// registration, the bytes each request gives inside the client's message, and decoding with and
// without the root's registry. For the envelope check, the encoded messages are joined into one
// outer message, written to a temporary file, printed by protoc's raw decoder and cut back into
// one text group per request.
struct RequestEntry {
    int32_t number;
    // Taken from the macro's class argument as text, so it carries no package prefix and is
    // compared with the descriptor's short name.
    const char* className;
    const char* accessorName;
    // A plain function pointer, which the macro's lambda converts to because it captures nothing.
    // It returns a reference, so tests can compare descriptors by address and not just by content.
    const OMExtensionDescriptor& (*accessor)();
    // Borrowed from the generated class, whose default instance is a static object, so entries can
    // be copied freely and nothing is released here.
    const google::protobuf::Message* defaultInstance;
};

// Each entry names the accessor in code, so a missing or misspelt accessor does not
// compile, and as text, to check it against the runtime's own name of the extension.
#define REQUEST(number, Class, accessor)                                                \
    RequestEntry {                                                                      \
        number, #Class, #accessor,                                                      \
            []() -> const OMExtensionDescriptor& { return OMRequestRoot::accessor(); }, \
            &Class::default_instance()                                                  \
    }

// The registry of requests, in ascending number.
const std::vector<RequestEntry>& requestTable() {
    // Built on the first call and shared by all tests. The order matters: a test below compares
    // position i with the i-th extension declared on OMRequestRoot, so a new request has to be
    // inserted by number and not appended. The size expected there, 102, changes with it. Gaps
    // between numbers are fine, such as 10015 followed by 11000.
    static const std::vector<RequestEntry> table = {
        REQUEST(10000, OMBenchmarkRequest, benchmarkRequest),
        REQUEST(10010, OMChangePasswordRequest, changePasswordRequest),
        REQUEST(10011, OMCheckMailAvailabilityRequest, checkMailAvailabilityRequest),
        REQUEST(10012, OMRegisterUserRequest, registerUserRequest),
        REQUEST(10013, OMResetPasswordRequest, resetPasswordRequest),
        REQUEST(10014, OMResendCreationMailRequest, resendCreationMailRequest),
        REQUEST(10015, OMLoadReferralProgramRequest, loadReferralProgramRequest),
        REQUEST(11000, OMLoadActivitiesRequest, loadActivitiesRequest),
        REQUEST(11001, OMGetBadgeCounterRequest, getBadgeCounterRequest),
        REQUEST(11002, OMClearActivitiesRequest, clearActivitiesRequest),
        REQUEST(12000, OMAcceptContactSubscriptionRequest, acceptContactSubscriptionRequest),
        REQUEST(12001, OMChangeContactGroupRequest, changeContactGroupRequest),
        REQUEST(12002, OMDeclineContactSubscriptionRequest, declineContactSubscriptionRequest),
        REQUEST(12003, OMLoadContactsRequest, loadContactsRequest),
        REQUEST(12004, OMRemoveContactSubscriptionRequest, removeContactSubscriptionRequest),
        REQUEST(12005, OMSendOmbrelInvitationRequest, sendOmbrelInvitationRequest),
        REQUEST(12006, OMContactSubscriptionRequest, contactSubscriptionRequest),
        REQUEST(12007, OMSendChatMessageRequest, sendChatMessageRequest),
        REQUEST(12008, OMSendSocialNetworkInvitationsRequest, sendSocialNetworkInvitationsRequest),
        REQUEST(12009, OMLoadSocialNetworkInvitationsRequest, loadSocialNetworkInvitationsRequest),
        REQUEST(12010, OMGetLinkedAccountRequest, getLinkedAccountRequest),
        REQUEST(12011, OMLinkSocialNetworkAccountRequest, linkSocialNetworkAccountRequest),
        REQUEST(12012, OMGetSocialNetworkLinkRequest, getSocialNetworkLinkRequest),
        REQUEST(12013, OMRemoveSocialNetworkLinkRequest, removeSocialNetworkLinkRequest),
        REQUEST(12014, OMSetSocialNetworkAccessTokenRequest, setSocialNetworkAccessTokenRequest),
        REQUEST(12015, OMGetSocialNetworkAccessTokenRequest, getSocialNetworkAccessTokenRequest),
        REQUEST(12016, OMSendMailInvitationsRequest, sendMailInvitationsRequest),
        REQUEST(12017, OMSendSmsInvitationsRequest, sendSmsInvitationsRequest),
        REQUEST(12018, OMRemoveExternalContactSubscriptionRequest,
                removeExternalContactSubscriptionRequest),
        REQUEST(13000, OMCreateConferenceRequest, createConferenceRequest),
        REQUEST(13001, OMJoinConferenceRequest, joinConferenceRequest),
        REQUEST(13002, OMLeaveConferenceRequest, leaveConferenceRequest),
        REQUEST(13003, OMDeclineInvitationRequest, declineInvitationRequest),
        REQUEST(13004, OMLaterInvitationRequest, laterInvitationRequest),
        REQUEST(13005, OMInviteUserRequest, inviteUserRequest),
        REQUEST(13006, OMInviteWhisperRequest, inviteWhisperRequest),
        REQUEST(13007, OMAcceptWhisperRequest, acceptWhisperRequest),
        REQUEST(13008, OMDeclineWhisperRequest, declineWhisperRequest),
        REQUEST(13009, OMLeaveWhisperRequest, leaveWhisperRequest),
        REQUEST(13010, OMRejoinConferenceRequest, rejoinConferenceRequest),
        REQUEST(13011, OMRecallUserRequest, recallUserRequest),
        REQUEST(13012, OMCreateMeetNowConferenceRequest, createMeetNowConferenceRequest),
        REQUEST(13013, OMScheduleConferenceRequest, scheduleConferenceRequest),
        REQUEST(13014, OMCreateGuestAccessConferenceRequest, createGuestAccessConferenceRequest),
        REQUEST(13020, OMCreateDemoConferenceRequest, createDemoConferenceRequest),
        REQUEST(13021, OMJoinDemoConferenceRequest, joinDemoConferenceRequest),
        REQUEST(13022, OMLeaveDemoConferenceRequest, leaveDemoConferenceRequest),
        REQUEST(13023, OMCreateDemoConferenceOffersRequest, createDemoConferenceOffersRequest),
        REQUEST(13030, OMCreateConferenceFromMeetRequest, createConferenceFromMeetRequest),
        REQUEST(13031, OMCancelScheduledConferenceRequest, cancelScheduledConferenceRequest),
        REQUEST(13040, OMCreateConferenceOffersRequest, createConferenceOffersRequest),
        REQUEST(13041, OMCreateConferenceAnswerRequest, createConferenceAnswerRequest),
        REQUEST(13042, OMCreateConferenceOffersV2Request, createConferenceOffersV2Request),
        REQUEST(13043, OMCreateConferenceAnswerV2Request, createConferenceAnswerV2Request),
        REQUEST(13050, OMDecreaseConferenceQualityRequest, decreaseConferenceQualityRequest),
        REQUEST(13051, OMUpdateConferenceQualityRequest, updateConferenceQualityRequest),
        REQUEST(14000, OMLoadContactEventsRequest, loadContactEventsRequest),
        REQUEST(14001, OMClearEventsRequest, clearEventsRequest),
        REQUEST(14002, OMLoadEventsRequest, loadEventsRequest),
        REQUEST(14003, OMReadEventsRequest, readEventsRequest),
        REQUEST(14004, OMLoadFavoritesRequest, loadFavoritesRequest),
        REQUEST(14005, OMLoadMeetingsRequest, loadMeetingsRequest),
        REQUEST(14006, OMLoadMeetingDetailsRequest, loadMeetingDetailsRequest),
        REQUEST(14007, OMCreateMeetingRequest, createMeetingRequest),
        REQUEST(14008, OMGetMeetingRequest, getMeetingRequest),
        REQUEST(14009, OMReadMeetingRequest, readMeetingRequest),
        REQUEST(15000, OMLoadGroupsRequest, loadGroupsRequest),
        REQUEST(15001, OMAddGroupRequest, addGroupRequest),
        REQUEST(15002, OMModifyGroupRequest, modifyGroupRequest),
        REQUEST(15003, OMRemoveGroupRequest, removeGroupRequest),
        REQUEST(16000, OMLoginRequest, loginRequest),
        REQUEST(16001, OMCheckVersionRequest, checkVersionRequest),
        REQUEST(16002, OMEnterBackgroundSessionRequest, enterBackgroundSessionRequest),
        REQUEST(16003, OMExitBackgroundSessionRequest, exitBackgroundSessionRequest),
        REQUEST(16004, OMRefreshBackgroundSessionRequest, refreshBackgroundSessionRequest),
        REQUEST(16005, OMExternalLoginRequest, externalLoginRequest),
        REQUEST(16006, OMLoginWithTokenRequest, loginWithTokenRequest),
        REQUEST(16007, OMLogoutRequest, logoutRequest),
        REQUEST(16008, OMDisconnectRequest, disconnectRequest),
        REQUEST(17000, OMLoadProfileRequest, loadProfileRequest),
        REQUEST(17001, OMLoadAvatarRequest, loadAvatarRequest),
        REQUEST(17002, OMLoadOwnProfileRequest, loadOwnProfileRequest),
        REQUEST(17003, OMUpdateAvatarRequest, updateAvatarRequest),
        REQUEST(17004, OMUpdatePresenceRequest, updatePresenceRequest),
        REQUEST(17005, OMUpdateProfileRequest, updateProfileRequest),
        REQUEST(17006, OMUpdateContactProfileRequest, updateContactProfileRequest),
        REQUEST(17007, OMAddEmailRequest, addEmailRequest),
        REQUEST(17008, OMRemoveEmailRequest, removeEmailRequest),
        REQUEST(17009, OMAddPhoneRequest, addPhoneRequest),
        REQUEST(17010, OMRemovePhoneRequest, removePhoneRequest),
        REQUEST(17011, OMValidatePhoneRequest, validatePhoneRequest),
        REQUEST(17012, OMSetEmailAsDefaultRequest, setEmailAsDefaultRequest),
        REQUEST(17013, OMSetPhoneAsDefaultRequest, setPhoneAsDefaultRequest),
        REQUEST(17014, OMResendValidationEmailRequest, resendValidationEmailRequest),
        REQUEST(17015, OMResendValidationSmsRequest, resendValidationSmsRequest),
        REQUEST(18000, OMSearchContactByLoginRequest, searchContactByLoginRequest),
        REQUEST(18001, OMSearchContactsRequest, searchContactsRequest),
        REQUEST(18002, OMSearchPstnPhoneNumberRequest, searchPstnPhoneNumberRequest),
        REQUEST(18501, OMExternalContactSyncRequest, externalContactSyncRequest),
        REQUEST(18502, OMAddressBookContactSyncRequest, addressBookContactSyncRequest),
        REQUEST(18503, OMExternalNetworkShareRequest, externalNetworkShareRequest),
        REQUEST(18504, OMSendExternalAccessTokenRequest, sendExternalAccessTokenRequest),
    };
    return table;
}

#undef REQUEST

// Gives names such as 13042_createConferenceOffersV2Request. GoogleTest accepts only letters,
// digits and underscores here and needs each name to be unique, which the leading number ensures.
std::string entryName(const testing::TestParamInfo<RequestEntry>& info) {
    return std::to_string(info.param.number) + "_" + info.param.accessorName;
}

// GoogleTest finds this through the argument's namespace when it prints a parameter, so it has to
// stay in the same namespace as RequestEntry. Without it a failure would show the raw bytes of the
// struct.
void PrintTo(const RequestEntry& entry, std::ostream* os) {
    *os << entry.number << " " << entry.className;
}

// "createConferenceOffersV2Request" from "create_conference_offers_v2_request".
std::string camelCase(const std::string& snake) {
    std::string camel;
    // Set by an underscore and used up by the next character, so the underscore itself is dropped
    // and several in a row count as one.
    bool raise = false;
    for (char c : snake) {
        if (c == '_') {
            raise = true;
        } else {
            // In "offers_v2_request" the v becomes V, the 2 is copied as it is, and the r after
            // the next underscore becomes R, giving "offersV2Request". The cast to unsigned char
            // is needed because toupper is undefined for negative values other than EOF, and char
            // may be signed.
            camel.push_back(raise ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                  : c);
            raise = false;
        }
    }
    return camel;
}

// Adds no state of its own. It gives the test body GetParam() and gives the instantiation below a
// suite to attach the table to.
class RequestRegistryEntry : public testing::TestWithParam<RequestEntry> {};

TEST_P(RequestRegistryEntry, AccessorDescribesThePayloadUnderItsNumber) {
    const RequestEntry& entry = GetParam();
    const OMExtensionDescriptor& extension = entry.accessor();

    // Calls the accessor a second time and compares addresses. The lookups by pointer further down
    // rely on this identity.
    EXPECT_EQ(&entry.accessor(), &extension) << "an accessor returns one descriptor";
    EXPECT_EQ(extension.number(), entry.number);
    EXPECT_EQ(extension.extendedType(), OMRequest::descriptor());
    EXPECT_EQ(extension.payloadType()->name(), entry.className);
    // Compares addresses, so the default value must be the class's own default instance and not an
    // equal copy.
    EXPECT_EQ(&extension.defaultValue(), entry.defaultInstance);
    // Stops the test here on null, because the next checks dereference the field.
    ASSERT_NE(extension.field(), nullptr);
    // The schema spells the field in snake case and the accessor in camel case, so the name is
    // converted before it is compared with the macro's text.
    EXPECT_EQ(camelCase(extension.field()->name()), entry.accessorName);
    EXPECT_FALSE(extension.field()->is_repeated());
    // The registry is searched by extended type and number together and must hand back the same
    // descriptor object that the accessor returns.
    EXPECT_EQ(
        OMRequestRoot::extensionRegistry().extensionFor(OMRequest::descriptor(), entry.number),
        &extension);
}

// protoc's own schema-less decoder, run on `bytes`; its text output.
std::string decodeRaw(const std::string& bytes) {
    // A writable array and not a pointer to a literal, because mkstemp replaces the six X
    // characters in place with the name it picked.
    char path[] = "/tmp/ombrel-decode-raw-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        ADD_FAILURE() << "no temporary file";
        // The empty result also makes the caller fail, since it then finds no groups where it
        // expects one per request.
        return {};
    }
    // Only the unique name is needed from mkstemp. The file stays on disk and is opened again by
    // name on the next line.
    close(fd);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // protoc reads the file. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    // The input comes by redirection because a pipe opened with "r" carries only the command's
    // output. The quotes keep a path with spaces as one word for the shell.
    const std::string command =
        std::string("'") + OMBREL_PROTOC + "' --decode_raw < '" + path + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        // A read may fill only part of the buffer, so just the n bytes received are appended.
        // Reading on until 0 drains the pipe before pclose waits for the command to end.
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            output.append(buffer.data(), n);
        }
        EXPECT_EQ(pclose(pipe), 0) << "protoc --decode_raw failed";
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    // Reached whether or not the command could be started, so the temporary file is removed in
    // both cases.
    unlink(path);
    return output;
}

// Makes one test per table entry, so a wrong entry fails under its own number and accessor name
// while the others still run.
INSTANTIATE_TEST_SUITE_P(Requests, RequestRegistryEntry, testing::ValuesIn(requestTable()),
                         entryName);

TEST(RequestRegistry, HoldsExactlyTheRequestsOfTheTable) {
    const auto& table = requestTable();
    ASSERT_EQ(table.size(), 102u);

    std::set<int32_t> numbers;
    for (const RequestEntry& entry : table) {
        EXPECT_GE(entry.number, 10000);
        EXPECT_LE(entry.number, 19999);
        // insert reports false in second when the number is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(numbers.insert(entry.number).second) << "twice: " << entry.number;
    }

    // Nothing declared beyond the table.
    const google::protobuf::Descriptor* root = OMRequestRoot::descriptor();
    // This has to be an ASSERT, because the loop below indexes the table by extension position and
    // would run past its end if the root declared more.
    ASSERT_EQ(root->extension_count(), static_cast<int>(table.size()));
    for (int i = 0; i < root->extension_count(); ++i) {
        EXPECT_EQ(root->extension(i)->number(), table[i].number) << "in ascending order";
    }

    // A fresh registry, apart from the shared one of OMRequestRoot, so its size counts only what
    // the next call registers.
    OMExtensionRegistry registry;
    OMRequestRoot::registerAllExtensions(registry);
    EXPECT_EQ(registry.size(), table.size());
    OMRequestRoot::registerAllExtensions(registry);
    EXPECT_EQ(registry.size(), table.size()) << "registering twice changes nothing";
    for (const RequestEntry& entry : table) {
        // Runs after the second registration, so it also shows that repeating the call leaves
        // every number bound to its accessor's descriptor.
        EXPECT_EQ(registry.extensionFor(OMRequest::descriptor(), entry.number), &entry.accessor());
    }
}

// The message the client sends for each request, with an empty payload.
std::string clientMessageFor(const RequestEntry& entry) {
    // For number 10000 the inner request is 08 01 82 F1 04 00, and the message wraps these 6 bytes
    // as field 1, giving 0A 06 in front of them. The empty payload still leaves its tag and a zero
    // length.
    return OMClientMessageDown::builder()
        .setRequest(OMRequest::builder()
                        .setMessageId(1)
                        .setExtension(entry.accessor(), *entry.defaultInstance)
                        .build())
        .build()
        ->encode();
}

// Writes the low seven bits first and sets the high bit on every byte but the last. 130 becomes 82
// 01: 130 & 0x7F is 2, marked as 0x82, and 130 >> 7 leaves 1. Zero skips the loop and is written
// as a single 00 byte.
void appendVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// The decoder's output cut into its top-level fields, each with its closing line.
std::vector<std::string> topLevelGroups(const std::string& text) {
    std::vector<std::string> groups;
    std::istringstream lines(text);
    std::string line;
    std::string group;
    while (std::getline(lines, line)) {
        group += line + "\n";
        // Only the brace that closes a top-level field stands at the start of its line; those of
        // nested groups are indented. Text after the last such brace is not returned.
        if (line == "}") {
            groups.push_back(group);
            group.clear();
        }
    }
    return groups;
}

TEST(RequestRegistry, EachRequestTravelsAsFieldOneOfTheMessageUnderItsNumber) {
    // One decoder run for all requests: message i is the length-delimited field i + 1
    // of one outer message, which the decoder shows as a group of its own.
    const auto& table = requestTable();
    std::string outer;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string message = clientMessageFor(table[i]);
        // The tag is the field number shifted by three, plus wire type 2 for length-delimited.
        // Entry 0 gives 0A; from entry 15 on the tag needs two bytes, as field 16 gives 130, or 82
        // 01. Counting starts at i + 1 because field number 0 is not valid.
        appendVarint(outer, ((i + 1) << 3) | 2);
        appendVarint(outer, message.size());
        outer += message;
    }
    const std::vector<std::string> groups = topLevelGroups(decodeRaw(outer));
    // Guards the indexing of groups below, also when the decoder failed and returned nothing.
    ASSERT_EQ(groups.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // An empty payload reads as an empty string.
        EXPECT_EQ(groups[i], std::to_string(i + 1) + " {\n  1 {\n    1: 1\n    " +
                                 std::to_string(table[i].number) + ": \"\"\n  }\n}\n")
            << table[i].className;
    }
}

TEST(RequestRegistry, NumberWithoutRequestStaysUnknown) {
    // Extension 10001 with an empty payload, after message id 3.
    const std::string bytes = wiregolden::bytesFromHex("08 03 8A F1 04 00");
    auto request = OMRequest::parseFromData(bytes, OMRequestRoot::extensionRegistry());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->messageId(), 3);
    EXPECT_EQ(request->getFirstExtension(), nullptr);
    // The message id was recognised, so the single unknown field is the extension.
    EXPECT_EQ(request->unknown_fields().field_count(), 1);
    // The unknown extension is written back after the known field, so the bytes return unchanged.
    EXPECT_EQ(request->encode(), bytes);
}

TEST(RequestRegistry, DecodesEveryPayloadWithTheRootsRegistryOnly) {
    for (const RequestEntry& entry : requestTable()) {
        SCOPED_TRACE(entry.className);
        // The same message is decoded twice, with and without the registry, so only the registry
        // can make the difference between the two results.
        auto sent = OMRequest::builder()
                        .setMessageId(1)
                        .setExtension(entry.accessor(), *entry.defaultInstance)
                        .build();
        auto withRoot =
            OMRequest::parseFromData(sent->encode(), OMRequestRoot::extensionRegistry());
        ASSERT_NE(withRoot, nullptr);
        // Must hold before the next line reads the payload's descriptor. A failure here ends the
        // whole loop, and the trace names the class it stopped at.
        ASSERT_NE(withRoot->getFirstExtension(), nullptr);
        EXPECT_EQ(withRoot->getFirstExtension()->GetDescriptor()->name(), entry.className);

        auto withoutRoot = OMRequest::parseFromData(sent->encode());
        ASSERT_NE(withoutRoot, nullptr);
        // The accessors were already used to build the message, yet a parse that is given no
        // registry still finds no extension.
        EXPECT_EQ(withoutRoot->getFirstExtension(), nullptr);
    }
}

}  // namespace
