/*
 * Tells the container which classes of the conference model it can build: conferences,
 * invitations, activities, the audio service and a media factory. Nothing is constructed by hand
 * here; each class brings its own scope and injections.
 */
#include "core/model/ConferenceRegistration.h"

#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/ConferenceMediaFactory.h"
#include "core/model/ConferenceSettings.h"
#include "core/model/ContactInvitation.h"
#include "core/model/DemoConference.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/Invitation.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/services/AudioService.h"

void registerConferenceClasses(platform::di::Container& container) {
    container.registerClasses<Conference, DemoConference, ConferenceInfo, ConferenceSettings>();
    container.registerClasses<Invitation, ContactInvitation>();
    container.registerClasses<ActiveConferenceActivity, DemoConferenceActivity,
                              EndedConferenceActivity, ScheduledConferenceActivity>();
    container.registerClasses<AudioService>();
    // Registered as a class and then bound to the interface, because a Conference asks for its
    // mediaFactory by the interface type.
    container.registerClasses<NoConferenceMediaFactory>();
    container.bind<ConferenceMediaFactory, NoConferenceMediaFactory>();
}
