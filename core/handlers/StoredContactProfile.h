#pragma once

#include "core/model/Profile.h"
#include "core/repositories/ContactRepository.h"

#include <memory>
#include <optional>

// A loaded profile of a stored contact becomes that contact's profile, and the
// contact takes its presence, in one update on the main thread. Nothing happens
// when the contacts are not loaded or the user is no contact: the lookup starts no
// load.
void setProfileOnStoredContact(const std::shared_ptr<ContactRepository>& contacts,
                               const std::shared_ptr<Profile>& profile,
                               const std::optional<KTGUID>& userId);
