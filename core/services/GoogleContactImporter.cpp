/*
 * Turns an answer's non-members, whether protocol entries or ready ExternalContact objects, into
 * one list that is both kept and written back, so the result and nonMatchedContacts() share the
 * same objects.
 */
#include "core/services/GoogleContactImporter.h"

void GoogleContactImporter::prepareResult(ContactSyncResult& result) {
    // The count decides, not the list; below 1 the contacts of an earlier answer stay in
    // nonMatchedContacts_.
    if (result.nonOmbrelContactsCount < 1) {
        canInvite_ = false;
        return;
    }
    ExternalContacts contacts;
    for (const auto& listed : result.nonOmbrelContactsList) {
        if (const auto* entry = std::get_if<std::shared_ptr<const OMExternalContact>>(&listed)) {
            contacts.push_back(
                ExternalContact::fromProtocolExternalContact(**entry, externalContactFactory()));
        } else if (const auto* contact = std::get_if<std::shared_ptr<ExternalContact>>(&listed)) {
            contacts.push_back(*contact);
        }
    }
    nonMatchedContacts_ = contacts;
    result.nonOmbrelContactsList.assign(contacts.begin(), contacts.end());
}
