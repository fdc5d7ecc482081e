#pragma once

#include "Media/spatial/Speaker.h"

#include <memory>

namespace msm {

// Two adjacent speakers of a layout between which a source is panned.
class SpeakerPair {
  public:
    SpeakerPair(Speaker* first, Speaker* second) : first_(first), second_(second) {}
    virtual ~SpeakerPair() = default;

    virtual std::unique_ptr<SpeakerPair> clone() const = 0;
    virtual void assignSpeakers(Speaker* first, Speaker* second) {
        first_ = first;
        second_ = second;
    }
    // Computes the pair's gains from the two speakers' azimuths.
    virtual void prepare() = 0;
    virtual void replaceSpeakers(Speaker* first, Speaker* second) { assignSpeakers(first, second); }

    Speaker* first() const { return first_; }
    Speaker* second() const { return second_; }

  protected:
    SpeakerPair(const SpeakerPair&) = default;

    Speaker* first_;  // owned by the implementation's speaker list
    Speaker* second_;
};

}  // namespace msm
