/*
 * Marks each new object as kUnknownUser on construction; the class adds no properties of its own.
 */
#include "core/model/UnknownConferenceUser.h"

UnknownConferenceUser::UnknownConferenceUser() {
    setUserType(kUnknownUser);
}

const KTClassInfo& UnknownConferenceUser::classInfo() {
    static const KTClassInfo info("UnknownConferenceUser", &ConferenceUser::classInfo(), {});
    return info;
}
