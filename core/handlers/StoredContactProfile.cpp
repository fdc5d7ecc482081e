/*
 * Attaches a loaded profile to its stored contact. The checks and the lookup run in the call
 * itself; the change goes to postModelChange with both shared pointers captured, so the objects
 * live until it has run.
 */
#include "core/handlers/StoredContactProfile.h"

#include "core/handlers/ModelChange.h"
#include "core/model/Contact.h"

void setProfileOnStoredContact(const std::shared_ptr<ContactRepository>& contacts,
                               const std::shared_ptr<Profile>& profile,
                               const std::optional<KTGUID>& userId) {
    if (!contacts || !profile || !userId || !contacts->isLoaded()) {
        return;
    }
    auto contact = contacts->contactWithId(userId->string());
    if (!contact) {
        return;
    }
    postModelChange([contact, profile] {
        contact->beginUpdate();
        // Set first, so the profile already carries the contact's id when it is attached.
        profile->setUserId(contact->userId());
        contact->setProfile(profile);
        contact->setPresence(profile->presence());
        contact->commitUpdate();
    });
}
