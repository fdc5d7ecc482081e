/*
 * Conference media for the server that hold no real connection, only two sets of ids. An offer
 * puts its id into one of the sets and posts the fixed answer to the server's context; the status
 * calls read the sets back. Every conference gets media of its own from the maker, while the count
 * of master offers is the maker's and runs on across conferences.
 */
#include "tests/core/signalling/CannedServerMedia.h"

#include <asio.hpp>

#include <set>

namespace ombrel::testing {

namespace {

class CannedConferenceMedia final : public ombrel::server::ConferenceMedia {
  public:
    // Both references are kept, so the context and the maker that owns the counter must outlive
    // this object.
    CannedConferenceMedia(asio::io_context& context, std::atomic<int>& answered)
        : context_(context), answered_(answered) {}

    void answerMasterOffer(const std::string& userId,
                           const OMJoinConferenceRequest::Offer& /*offer*/,
                           Answered answered) override {
        // The id goes in before the answer is posted, so the user already reads as Connected when
        // the callback runs. A second offer from the same user adds 1 to the counter but nothing
        // to the set.
        masters_.insert(userId);
        ++answered_;
        answerAtOnce(std::move(answered));
    }
    void closeMaster(const std::string& userId) override { masters_.erase(userId); }
    ombrel::server::MasterConnectionStatus masterStatus(const std::string& userId) const override {
        return statusIn(masters_, userId);
    }
    void answerVoiceOffer(const std::string& voiceId, const ombrel::server::DemoVoice& /*voice*/,
                          const OMJoinConferenceRequest::Offer& /*offer*/,
                          Answered answered) override {
        voices_.insert(voiceId);
        answerAtOnce(std::move(answered));
    }
    ombrel::server::MasterConnectionStatus voiceStatus(const std::string& voiceId) const override {
        return statusIn(voices_, voiceId);
    }

  private:
    void answerAtOnce(Answered answered) {
        OMConferenceJoinedResponse::Answer answer;
        answer.mutable_session_description()->set_type("answer");
        answer.mutable_session_description()->set_sdp(CannedServerMedia::kAnswerSdp);
        auto* candidate = answer.add_session_candidates();
        candidate->set_sdp_mid("0");
        candidate->set_sdp_mline_index(0);
        candidate->set_sdp(CannedServerMedia::kCandidate);
        // Posting means the callback runs after the offer call has returned, not inside it. The
        // handler owns the callback and the answer and uses nothing of this object.
        asio::post(context_, [answered = std::move(answered), answer = std::move(answer)] {
            answered(answer, platform::Error());
        });
    }
    static ombrel::server::MasterConnectionStatus statusIn(const std::set<std::string>& live,
                                                           const std::string& id) {
        ombrel::server::MasterConnectionStatus status;
        status.state = live.contains(id) ? ombrel::server::MasterConnectionState::Connected
                                         : ombrel::server::MasterConnectionState::Absent;
        return status;
    }

    asio::io_context& context_;
    std::atomic<int>& answered_;
    std::set<std::string> masters_;
    std::set<std::string> voices_;
};

}  // namespace

std::unique_ptr<ombrel::server::ConferenceMedia> CannedServerMedia::makeMedia(
    asio::io_context& serverContext, const std::string& /*conferenceId*/) {
    return std::make_unique<CannedConferenceMedia>(serverContext, answered_);
}

}  // namespace ombrel::testing
