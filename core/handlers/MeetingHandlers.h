#pragma once

// The handlers of meetings, their chat and the scheduled conferences, on the main
// session: a new meeting, the list, one meeting's details, the read mark, a chat
// message, scheduling a conference and cancelling it.

#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Meeting.h"
#include "core/repositories/MeetingRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A meeting of the members and addresses. When the repository already holds a
// meeting of the answered id, the result carries that one and the new object is
// dropped; otherwise the new meeting is cached.
class CreateMeetingHandler final : public TwoWayHandler<CreateMeetingRequest, MeetingResult> {
  public:
    static void declareInjections(platform::di::Injections<CreateMeetingHandler>& in) {
        in.inherit<TwoWayHandler<CreateMeetingRequest, MeetingResult>>();
        in.property("meetingRepository", &CreateMeetingHandler::meetingRepository);
        in.factory("meetingFactory", &CreateMeetingHandler::meetingFactory);
    }

    std::shared_ptr<MeetingRepository> meetingRepository;
    platform::di::Factory<Meeting> meetingFactory;

  protected:
    std::shared_ptr<MeetingResult> handleOnSession(Session& session,
                                                   const CreateMeetingRequest& request,
                                                   platform::Error* error) override;
};

// The first 42 meetings, each a new object; the repository that asked fills itself
// from the result.
class LoadMeetingsHandler final : public TwoWayHandler<LoadMeetingsRequest, MeetingsLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadMeetingsHandler>& in) {
        in.inherit<TwoWayHandler<LoadMeetingsRequest, MeetingsLoadedResult>>();
        in.factory("meetingFactory", &LoadMeetingsHandler::meetingFactory);
    }

    platform::di::Factory<Meeting> meetingFactory;

  protected:
    std::shared_ptr<MeetingsLoadedResult> handleOnSession(Session& session,
                                                          const LoadMeetingsRequest& request,
                                                          platform::Error* error) override;
};

// One meeting with its first 42 events. A cached meeting takes the details in
// place (on the main thread, before the caller hears of it); an uncached one comes
// back as a new object that stays out of the repository.
class LoadMeetingDetailsHandler final
    : public TwoWayHandler<LoadMeetingDetailsRequest, MeetingsLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadMeetingDetailsHandler>& in) {
        in.inherit<TwoWayHandler<LoadMeetingDetailsRequest, MeetingsLoadedResult>>();
        in.property("meetingRepository", &LoadMeetingDetailsHandler::meetingRepository);
        in.factory("meetingFactory", &LoadMeetingDetailsHandler::meetingFactory);
    }

    std::shared_ptr<MeetingRepository> meetingRepository;
    platform::di::Factory<Meeting> meetingFactory;

  protected:
    std::shared_ptr<MeetingsLoadedResult> handleOnSession(Session& session,
                                                          const LoadMeetingDetailsRequest& request,
                                                          platform::Error* error) override;
};

// The meeting is read up to the date, cut to whole milliseconds.
class ReadMeetingHandler final : public OneWayHandler<ReadMeetingRequest> {
  public:
    static std::int64_t readTimestamp(const ReadMeetingRequest& request);

  protected:
    void handleOnSession(Session& session, const ReadMeetingRequest& request,
                         platform::Error* error) override;
};

// A chat message to a meeting; it comes back as the meeting's event push.
class SendMessageHandler final : public OneWayHandler<SendMessageRequest> {
  protected:
    void handleOnSession(Session& session, const SendMessageRequest& request,
                         platform::Error* error) override;
};

// Creates the meeting of these members and addresses, keeping its history, through the
// executor and on the calling thread; none when the creation answers without one.
std::shared_ptr<Meeting> createMeetingKeepingHistory(RequestExecutor& executor,
                                                     const std::vector<std::string>& contactIds,
                                                     const std::vector<std::string>& contactEmails,
                                                     platform::Error* error);

// Schedules a conference of the guests: first a meeting of the same guests is
// created through the handler's own executor on this thread; when that fails,
// nothing more is sent. The meeting stays whether or not the scheduling succeeds.
class CreateScheduledHandler final : public OneWayHandler<CreateScheduledRequest> {
  public:
    static void declareInjections(platform::di::Injections<CreateScheduledHandler>& in) {
        in.inherit<OneWayHandler<CreateScheduledRequest>>();
        in.property("executor", &CreateScheduledHandler::executor);
    }

    std::shared_ptr<RequestExecutor> executor;
    // The meeting the first step created.
    std::shared_ptr<Meeting> meeting;

  protected:
    void before(const CreateScheduledRequest& request, platform::Error* error) override;
    void handleOnSession(Session& session, const CreateScheduledRequest& request,
                         platform::Error* error) override;
};

class CancelScheduledConferenceHandler final
    : public OneWayHandler<CancelScheduledConferenceRequest> {
  protected:
    void handleOnSession(Session& session, const CancelScheduledConferenceRequest& request,
                         platform::Error* error) override;
};
