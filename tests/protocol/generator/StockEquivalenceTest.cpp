// The generated API changes nothing on the wire: over randomised messages, what it
// encodes is byte for byte what protoc's own classes of the same definitions encode,
// and what they encode it decodes and writes back unchanged.
#include "GeneratorTest.pb.h"
#include "stock/GeneratorTest.pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using Root = OMGeneratorTestRoot;

// A seed fixes the whole sequence of draws, so a failing message can be made again from its seed.
// Adding, removing or reordering a draw in any fill changes every value drawn after it.
class Random {
  public:
    explicit Random(uint32_t seed) : engine_(seed) {}

    bool chance() { return std::uniform_int_distribution<int>(0, 1)(engine_) == 1; }
    // Both ends are included: upTo(3) gives 0, 1, 2 or 3, so a loop counting down from it may also
    // run no times at all.
    int upTo(int most) { return std::uniform_int_distribution<int>(0, most)(engine_); }

    // Picks one of four kinds with equal chance: zero, the lowest value, a small number from -150
    // to 150, or a wide draw. Zero checks that a field set to its default is still written, and
    // negative numbers take the ten-byte varint form.
    int32_t int32() {
        switch (upTo(3)) {
            case 0:
                return 0;
            case 1:
                return std::numeric_limits<int32_t>::min();
            case 2:
                return static_cast<int32_t>(upTo(300)) - 150;
            default:
                // A default-constructed distribution runs from 0 to the type's maximum, so
                // negative numbers come from the two cases above.
                return std::uniform_int_distribution<int32_t>()(engine_);
        }
    }
    // Half the draws run from 0 to the maximum, which gives long varints, and half from -500 to
    // 500, which gives short and negative ones.
    int64_t int64() {
        return upTo(1) == 0 ? std::uniform_int_distribution<int64_t>()(engine_)
                            : static_cast<int64_t>(upTo(1000)) - 500;
    }
    // Up to 24 printable ASCII characters, from space (32) to tilde (32 + 94 = 126), which keeps
    // the text valid UTF-8. The result may be empty.
    std::string text() {
        std::string out(static_cast<std::size_t>(upTo(24)), ' ');
        for (char& c : out) {
            c = static_cast<char>(' ' + upTo(94));
        }
        return out;
    }
    // Half the draws are exactly 16 bytes long, the others 0 to 40. Any byte value may occur, zero
    // included, so a setter that stopped at a NUL would be caught.
    std::string bytes() {
        std::string out(static_cast<std::size_t>(upTo(1) == 0 ? 16 : upTo(40)), '\0');
        for (char& c : out) {
            c = static_cast<char>(upTo(255));
        }
        return out;
    }

  private:
    std::mt19937 engine_;
};

// Each fill applies the same random content to a builder of the API and to a stock
// message.
void fill(Random& r, OMTestProfile_Builder& om, stock::OMTestProfile& st) {
    // Each value is drawn once into a local and then given to both sides. Drawing separately for
    // each side would advance the engine and make the two messages differ.
    if (r.chance()) {
        std::string v = r.bytes();
        om.setUserId(v);
        st.set_user_id(v);
    }
    if (r.chance()) {
        std::string v = r.text();
        om.setNickname(v);
        st.set_nickname(v);
    }
    if (r.chance()) {
        int64_t v = r.int64();
        om.setLastSeen(v);
        st.set_last_seen(v);
    }
    if (r.chance()) {
        bool v = r.chance();
        om.setOnline(v);
        st.set_online(v);
    }
    if (r.chance()) {
        // Stays within 0 to 2 because the setters protoc generates for proto2 assert, in debug
        // builds, that an enumeration value is declared.
        int v = r.upTo(2);
        om.setPresence(v);
        st.set_presence(static_cast<stock::OMTestPresence>(v));
    }
    // The count is drawn once, in the loop's initialiser; the condition tests i alone, so no draw
    // is spent on it.
    for (int i = r.upTo(3); i > 0; --i) {
        std::string v = r.text();
        om.addEmails(v);
        st.add_emails(v);
    }
}

void fill(Random& r, OMTestJoinRequest_Offer_Builder& om, stock::OMTestJoinRequest_Offer& st) {
    if (r.chance()) {
        std::string type = r.text();
        std::string sdp = r.text();
        om.setSessionDescriptionBuilder(
            OMTestSessionDescription::builder().setType(type).setSdp(sdp));
        // Calling mutable_session_description creates the submessage on first use and returns the
        // same one the second time, so both fields land in one description.
        st.mutable_session_description()->set_type(type);
        st.mutable_session_description()->set_sdp(sdp);
    }
    for (int i = r.upTo(5); i > 0; --i) {
        OMTestSessionCandidate_Builder candidate;
        // The stock entry joins the list here and is filled in place, while the API's candidate is
        // built apart and added at the end of the pass. Both lists still grow in the same order.
        stock::OMTestSessionCandidate* stockCandidate = st.add_session_candidates();
        if (r.chance()) {
            std::string v = r.text();
            candidate.setSdpMid(v);
            stockCandidate->set_sdp_mid(v);
        }
        if (r.chance()) {
            int32_t v = r.int32();
            candidate.setSdpMLineIndex(v);
            stockCandidate->set_sdp_m_line_index(v);
        }
        // Set on every candidate, though the text itself may be empty; the two fields above may be
        // absent.
        std::string text = r.text();
        candidate.setCandidate(text);
        stockCandidate->set_candidate(text);
        om.addSessionCandidates(candidate);
    }
}

void fill(Random& r, OMTestJoinRequest_Builder& om, stock::OMTestJoinRequest& st) {
    if (r.chance()) {
        std::string v = r.bytes();
        om.setConferenceId(v);
        st.set_conference_id(v);
    }
    if (r.chance()) {
        std::string v = r.bytes();
        om.setSecurityToken(v);
        st.set_security_token(v);
    }
    if (r.chance()) {
        OMTestJoinRequest_Offer_Builder offer;
        // Taking mutable_offer already marks the offer present in the stock message, even if the
        // nested fill then sets nothing. The API side must therefore set its builder whatever was
        // drawn, so that both encode an empty offer.
        fill(r, offer, *st.mutable_offer());
        om.setOfferBuilder(offer);
    }
    if (r.chance()) {
        int v = r.chance() ? 4 : 0;
        om.setDeviceType(v);
        st.set_device_type(static_cast<stock::OMTestJoinRequest_DeviceType>(v));
    }
    for (int i = r.upTo(3); i > 0; --i) {
        // Gives 1, 2 or 3, leaving out 0.
        int v = 1 + r.upTo(2);
        om.addStatuses(v);
        st.add_statuses(static_cast<stock::OMTestUserStatus>(v));
    }
    for (int i = r.upTo(3); i > 0; --i) {
        std::string v = r.bytes();
        om.addGuestIds(v);
        st.add_guest_ids(v);
    }
    if (r.chance()) {
        OMTestProfile_Builder owner;
        fill(r, owner, *st.mutable_owner());
        om.setOwnerBuilder(owner);
    }
    for (int i = r.upTo(2); i > 0; --i) {
        OMTestProfile_Builder guest;
        // The Profile overload serves the owner and the guests alike. Here add_guests appends the
        // stock entry that the overload fills.
        fill(r, guest, *st.add_guests());
        om.addGuests(guest.build());
    }
    if (r.chance()) {
        int32_t v = r.int32();
        om.setCount(v);
        st.set_count(v);
    }
    if (r.chance()) {
        bool v = r.chance();
        om.setMuted(v);
        st.set_muted(v);
    }
    if (r.chance()) {
        int64_t v = r.int64();
        om.setStartedAt(v);
        st.set_started_at(v);
    }
    if (r.chance()) {
        std::string v = r.text();
        om.setNoteBuilder(OMTestNote::builder().setText(v));
        st.mutable_note()->set_text(v);
    }
}

void fill(Random& r, OMTestEnvelope_Builder& om, stock::OMTestEnvelope& st) {
    if (r.chance()) {
        int32_t v = r.int32();
        om.setMessageId(v);
        st.set_message_id(v);
    }
    // Puts at most one payload in the envelope: a join request, an error holding a further
    // extension, an empty request, or none.
    switch (r.upTo(3)) {
        case 0: {
            OMTestJoinRequest_Builder join;
            fill(r, join, *st.MutableExtension(stock::OMGeneratorTestRoot::join_request));
            om.setExtension(Root::joinRequest(), join);
            break;
        }
        case 1: {
            std::string reason = r.text();
            // The failure is an extension of the error envelope, which is itself an extension of
            // the outer one, so this case covers extensions nested two deep.
            om.setExtension(Root::errorEnvelope(),
                            OMTestErrorEnvelope::builder().setExtension(
                                Root::testFailure(), OMTestFailure::builder().setReason(reason)));
            st.MutableExtension(stock::OMGeneratorTestRoot::error_envelope)
                ->MutableExtension(stock::OMGeneratorTestRoot::test_failure)
                ->set_reason(reason);
            break;
        }
        case 2:
            om.setExtension(Root::emptyRequest(), OMTestEmptyRequest::builder());
            // Called for its effect alone: MutableExtension makes the extension present, so the
            // stock side writes a key and a zero length, as the API must for an empty message.
            st.MutableExtension(stock::OMGeneratorTestRoot::empty_request);
            break;
        default:
            break;
    }
}

// Compares the two implementations in both directions over 300 seeds. The trace names the seed,
// and a failed ASSERT ends the test at that seed, whereas a failed EXPECT lets the rest run.
TEST(StockEquivalence, RandomisedMessagesEncodeAndDecodeExactlyAsTheStockClasses) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random random(seed);
        OMTestEnvelope_Builder builder;
        stock::OMTestEnvelope reference;
        fill(random, builder, reference);
        auto message = builder.build();
        const std::string stockBytes = reference.SerializeAsString();

        // Built through the API, encoded as the stock classes encode.
        const std::string bytes = message->encode();
        ASSERT_EQ(bytes, stockBytes);
        // The size is checked apart from the bytes, since encode could be right while the reported
        // size is wrong.
        ASSERT_EQ(message->serializedSize(), static_cast<int32_t>(stockBytes.size()));

        // What the stock classes encode, the API decodes and writes back unchanged, and
        // the other way round.
        platform::Error error;
        auto decoded = OMTestEnvelope::parseFromData(stockBytes, Root::extensionRegistry(), &error);
        ASSERT_NE(decoded, nullptr) << error.description;
        // No unknown fields at the envelope's level means that the registry resolved the payload
        // extension instead of leaving it as raw bytes.
        EXPECT_EQ(decoded->unknown_fields().field_count(), 0);
        EXPECT_EQ(decoded->encode(), stockBytes);
        EXPECT_EQ(decoded->messageId(), reference.message_id());
        // For seeds that drew another payload, the stock GetExtension returns the default
        // instance, so the comparisons below then expect empty lists from the API as well.
        const auto& join = decoded->getExtension(Root::joinRequest());
        const auto& stockJoin = reference.GetExtension(stock::OMGeneratorTestRoot::join_request);
        EXPECT_EQ(join.guestIdsList().size(), stockJoin.guest_ids_size());
        EXPECT_EQ(join.offer().sessionCandidatesList().size(),
                  stockJoin.offer().session_candidates_size());
        EXPECT_EQ(join.owner().emailsList().size(), stockJoin.owner().emails_size());

        stock::OMTestEnvelope back;
        ASSERT_TRUE(back.ParseFromString(bytes));
        EXPECT_EQ(back.SerializeAsString(), bytes);

        // Without a registry the payload is carried through as it came.
        auto opaque = OMTestEnvelope::parseFromData(stockBytes);
        ASSERT_NE(opaque, nullptr);
        EXPECT_EQ(opaque->encode(), stockBytes);
    }
}

}  // namespace
