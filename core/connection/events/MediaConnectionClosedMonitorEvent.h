#pragma once

#include "platform/error/Error.h"
#include "toolkit/KTEvent.h"

#include <optional>
#include <string>

// A conference's connection has closed: with the error when the peer or the
// network closed it.
class MediaConnectionClosedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(MediaConnectionClosedMonitorEvent)

    explicit MediaConnectionClosedMonitorEvent(std::string conferenceId,
                                               std::optional<platform::Error> error = std::nullopt)
        : conferenceId(std::move(conferenceId)), error(std::move(error)) {}

    // The conference GUID's string form.
    std::string conferenceId;
    std::optional<platform::Error> error;
};
