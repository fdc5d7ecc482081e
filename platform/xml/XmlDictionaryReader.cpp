/*
 * Turns one XML document into a tree of XmlElement by driving expat with callbacks. readDocument
 * checks the size, sets up the parser and passes the bytes in one call; during it startElement
 * pushes onto the stack in ReadState and endElement pops, hanging a finished element under its
 * parent or storing it as the root. The start, doctype and entity callbacks can refuse the
 * document, which stops the parser, and a refusal takes precedence over whatever tree was built.
 */
#include "platform/xml/XmlDictionaryReader.h"

#include "platform/error/PlatformErrors.h"

#include <expat.h>
#include <memory>

namespace platform::xml {

namespace {

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

struct ReadState {
    XML_Parser parser = nullptr;
    std::size_t maximumDepth = 0;
    // The open elements, outermost first; the root stays at the front.
    std::vector<XmlElement> open;
    std::optional<XmlElement> root;
    std::optional<Error> refusal;

    // Only the first reason is kept, as expat may still deliver a callback after the stop.
    // XML_FALSE makes the stop final, so XML_Parse returns an error instead of a suspended state.
    void refuse(XmlError code, std::string reason) {
        if (!refusal) {
            refusal = Error(kErrorDomain, code, std::move(reason));
        }
        XML_StopParser(parser, XML_FALSE);
    }
};

void startElement(void* context, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ReadState*>(context);
    // Checked before the push: with a cap of 64 the 64th open element finds 63 on the stack and is
    // accepted, the 65th finds 64 and is refused.
    if (state->open.size() >= state->maximumDepth) {
        state->refuse(XmlError::Malformed, "elements nested too deep");
        return;
    }
    XmlElement element;
    element.name = name;
    for (const XML_Char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
        element.attributes.emplace(attribute[0], attribute[1]);
    }
    state->open.push_back(std::move(element));
}

void endElement(void* context, const XML_Char* /*name*/) {
    auto* state = static_cast<ReadState*>(context);
    // Expat still reports the end of an empty-element tag whose start was refused, so with a depth
    // cap of 0 the stack is empty here.
    if (state->open.empty()) {
        return;
    }
    XmlElement element = std::move(state->open.back());
    state->open.pop_back();
    if (state->open.empty()) {
        state->root = std::move(element);
    } else {
        std::string name = element.name;
        state->open.back().children[name].push_back(std::move(element));
    }
}

void refuseDocumentType(void* context, const XML_Char* /*name*/, const XML_Char* /*systemId*/,
                        const XML_Char* /*publicId*/, int /*hasInternalSubset*/) {
    static_cast<ReadState*>(context)->refuse(XmlError::DocumentTypeRefused,
                                             "document type declarations are refused");
}

void refuseEntity(void* context, const XML_Char* /*name*/, int /*isParameterEntity*/,
                  const XML_Char* /*value*/, int /*length*/, const XML_Char* /*base*/,
                  const XML_Char* /*systemId*/, const XML_Char* /*publicId*/,
                  const XML_Char* /*notation*/) {
    static_cast<ReadState*>(context)->refuse(XmlError::DocumentTypeRefused,
                                             "entity declarations are refused");
}

}  // namespace

const XmlElement* XmlElement::child(std::string_view childName) const {
    auto found = children.find(std::string(childName));
    if (found == children.end() || found->second.empty()) {
        return nullptr;
    }
    return &found->second.front();
}

std::optional<std::string> XmlElement::attribute(std::string_view attributeName) const {
    auto found = attributes.find(std::string(attributeName));
    if (found == attributes.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<XmlElement> readDocument(std::string_view bytes, const XmlReaderLimits& limits,
                                       Error* error) {
    if (bytes.size() > limits.maximumBytes) {
        setError(error, Error(kErrorDomain, XmlError::TooLarge,
                              "document above " + std::to_string(limits.maximumBytes) + " bytes"));
        return std::nullopt;
    }
    // The encoding is fixed: a declaration naming another one is an error.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        setError(error, Error(kErrorDomain, XmlError::Malformed, "no parser"));
        return std::nullopt;
    }
    ReadState state;
    state.parser = parser.get();
    state.maximumDepth = limits.maximumDepth;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &startElement, &endElement);
    XML_SetStartDoctypeDeclHandler(parser.get(), &refuseDocumentType);
    XML_SetEntityDeclHandler(parser.get(), &refuseEntity);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // XML_TRUE marks this as the last piece, so an unclosed element is an error rather than a wait
    // for more input. The cast needs a size that fits an int, as the default cap of 1048576
    // ensures.
    const XML_Status status =
        XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    // Tested before the root: a refused empty element still pops the stack, which can close the
    // real root early and fill state.root.
    if (state.refusal) {
        setError(error, *state.refusal);
        return std::nullopt;
    }
    if (status != XML_STATUS_OK || !state.root) {
        const XML_Error code = XML_GetErrorCode(parser.get());
        setError(error, Error(kErrorDomain, XmlError::Malformed,
                              std::string(XML_ErrorString(code)) + " at line " +
                                  std::to_string(XML_GetCurrentLineNumber(parser.get()))));
        return std::nullopt;
    }
    // root is a member, not a local, so without std::move the whole tree would be copied.
    return std::move(state.root);
}

}  // namespace platform::xml
