#pragma once

#include "server/ConferenceMedia.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ombrel::server {

// What is known of a conference's master connections, shared by the threads that
// learn it (the media worker, the playout thread) and those that ask (the server's
// io thread). Every call is thread-safe.
class MasterBoard {
  public:
    void setState(const std::string& userId, MasterConnectionState state);
    // The voice channel that receives the participant's audio.
    void setChannel(const std::string& userId, int channel);
    void setInputLevel(const std::string& userId, unsigned int level);
    void remove(const std::string& userId);

    MasterConnectionStatus status(const std::string& userId) const;
    // Every participant whose channel is known, with that channel.
    std::vector<std::pair<std::string, int>> channels() const;

  private:
    struct Entry {
        MasterConnectionStatus status;
        int channel = -1;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace ombrel::server
