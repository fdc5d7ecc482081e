#include "core/requests/ContactResults.h"

std::string GroupsLoadedResult::description() const {
    // Each group's text (its name for a user group, "Default" for the default group)
    // comes with the group's class; until then the count alone is shown.
    return std::to_string(groups_.size()) + " Groups loaded :\n";
}

std::string GroupAddedResult::description() const {
    return "Group added " + describeHeldObject(group, "Group");
}

std::string ContactsLoadedResult::description() const {
    std::string text = "----------------------------- \nContactsLoadedResult =>\n";
    for (const std::shared_ptr<Contact>& contact : contacts) {
        text += describeHeldObject(contact, "Contact") + " \n";
    }
    return text;
}

std::string ContactEventsLoadedResult::description() const {
    return "EventsLoadedResult TODO";
}

std::string ContactResult::description() const {
    return "ContactResult description " + describeHeldObject(contact, "Contact");
}

std::string SearchContactResult::description() const {
    return "SearchContactResult " + describeHeldObject(user, "ShortProfile");
}

std::string SearchContactsResult::description() const {
    return "SearchContactsResult => " + describeHeldObject(paginatedSearch, "PaginatedSearch");
}
