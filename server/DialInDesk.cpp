/*
 * Answers dial-in searches from a table that the constructor builds and nothing changes later.
 * Each entry is one list of siblings under its parent id and level, and a search copies out the
 * entry that matches both, so walking down the tree needs no state between requests.
 */
#include "server/DialInDesk.h"

#include "server/Replier.h"

namespace ombrel::server {

namespace {

// The number decides whether a node is a leaf, and without one both number fields stay unset:
// Paris gets is_leaf true, France false.
OMNode dialInNode(const std::string& id, const std::string& value, std::int32_t level,
                  const std::string& code, const std::string& e164 = {},
                  const std::string& formatted = {}) {
    OMNode node;
    node.set_node_id(id);
    node.set_node_value(value);
    node.set_node_level(level);
    node.set_node_code(code);
    node.set_is_leaf(!e164.empty());
    if (!e164.empty()) {
        node.set_e164_phone_number(e164);
        node.set_formatted_phone_number(formatted);
    }
    node.set_node_type(level == 0 ? "country" : "city");
    return node;
}

}  // namespace

DialInDesk::DialInDesk() {
    levels_.push_back({"",
                       0,
                       "Country",
                       {dialInNode("country:FR", "France", 0, "FR"),
                        dialInNode("country:DE", "Germany", 0, "DE")}});
    levels_.push_back(
        {"country:FR",
         1,
         "City",
         {dialInNode("city:FR:PAR", "Paris", 1, "PAR", "+33170000001", "+33 1 70 00 00 01"),
          dialInNode("city:FR:LYS", "Lyon", 1, "LYS", "+33426000002", "+33 4 26 00 00 02")}});
    levels_.push_back(
        {"country:DE",
         1,
         "City",
         {dialInNode("city:DE:BER", "Berlin", 1, "BER", "+49300000001", "+49 30 0000001")}});
}

OMResponse DialInDesk::answer(const OMSearchPstnPhoneNumberRequest& request) const {
    for (const Level& level : levels_) {
        // The request's level is that of the children wanted, not of the node it names:
        // "country:FR" at level 1 gives Paris and Lyon, at level 0 it ends in the error.
        if (level.parentId != request.node_id() || level.level != request.node_level()) {
            continue;
        }
        OMResponse response;
        auto* found = response.MutableExtension(OMResponseRoot::pstn_phone_number_found_response);
        for (const OMNode& node : level.nodes) {
            *found->add_nodes() = node;
        }
        found->set_node_type_name(level.typeName);
        return response;
    }
    return Replier::notFound("no such dial-in node");
}

}  // namespace ombrel::server
