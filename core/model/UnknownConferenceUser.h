#pragma once

#include "core/model/ConferenceUser.h"

// A participant who is not among the user's contacts.
class UnknownConferenceUser : public ConferenceUser {
  public:
    UnknownConferenceUser();

    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
};
