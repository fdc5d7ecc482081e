#pragma once

#include "platform/error/Error.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

// One element read into dictionaries: its attributes by name, and its child
// elements by name, a repeated child as a list in document order. Text content is
// not kept: the documents read here carry every value in attributes.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::map<std::string, std::vector<XmlElement>> children;

    // The first child of that name, or none.
    const XmlElement* child(std::string_view childName) const;
    // The attribute's value, or none.
    std::optional<std::string> attribute(std::string_view attributeName) const;
};

struct XmlReaderLimits {
    std::size_t maximumBytes = 1024 * 1024;
    std::size_t maximumDepth = 64;
};

// Reads an untrusted UTF-8 document. A document type declaration refuses the
// whole document, so no entity is ever declared, expanded or fetched; a document
// above the size cap, or nested deeper than the depth cap, is not read at all.
// The root element, or none with `error` filled.
std::optional<XmlElement> readDocument(std::string_view bytes, const XmlReaderLimits& limits,
                                       Error* error);

}  // namespace platform::xml
