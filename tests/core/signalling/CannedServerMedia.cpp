#include "tests/core/signalling/CannedServerMedia.h"

#include <asio.hpp>

#include <set>

namespace ombrel::testing {

namespace {

class CannedConferenceMedia final : public ombrel::server::ConferenceMedia {
  public:
    CannedConferenceMedia(asio::io_context& context, std::atomic<int>& answered)
        : context_(context), answered_(answered) {}

    void answerMasterOffer(const std::string& userId,
                           const OMJoinConferenceRequest::Offer& /*offer*/,
                           Answered answered) override {
        masters_.insert(userId);
        OMConferenceJoinedResponse::Answer answer;
        answer.mutable_session_description()->set_type("answer");
        answer.mutable_session_description()->set_sdp(CannedServerMedia::kAnswerSdp);
        auto* candidate = answer.add_session_candidates();
        candidate->set_sdp_mid("0");
        candidate->set_sdp_mline_index(0);
        candidate->set_sdp(CannedServerMedia::kCandidate);
        ++answered_;
        asio::post(context_, [answered = std::move(answered), answer = std::move(answer)] {
            answered(answer, platform::Error());
        });
    }
    void closeMaster(const std::string& userId) override { masters_.erase(userId); }
    ombrel::server::MasterConnectionStatus masterStatus(const std::string& userId) const override {
        ombrel::server::MasterConnectionStatus status;
        status.state = masters_.contains(userId) ? ombrel::server::MasterConnectionState::Connected
                                                 : ombrel::server::MasterConnectionState::Absent;
        return status;
    }

  private:
    asio::io_context& context_;
    std::atomic<int>& answered_;
    std::set<std::string> masters_;
};

}  // namespace

std::unique_ptr<ombrel::server::ConferenceMedia> CannedServerMedia::makeMedia(
    asio::io_context& serverContext, const std::string& /*conferenceId*/) {
    return std::make_unique<CannedConferenceMedia>(serverContext, answered_);
}

}  // namespace ombrel::testing
