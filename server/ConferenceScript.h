#pragma once

#include <mutex>

namespace ombrel::server {

// How the conference managers bend their answers for tests; set from any thread,
// read on the server's thread.
class ConferenceScript {
  public:
    // Join answers carry the master answer's description but none of its candidates.
    void setJoinAnswersWithoutCandidates(bool without);
    bool joinAnswersWithoutCandidates() const;

  private:
    mutable std::mutex mutex_;  // guards the members below
    bool joinAnswersWithoutCandidates_ = false;
};

}  // namespace ombrel::server
