/*
 * Turns protobuf descriptors into the strings the generator pastes into its output: class names,
 * accessor names, root names and file paths. Each function computes its result afresh from its
 * argument, and the only static data is a constant word table, so calls can come in any order. The
 * generator combines these names with files and functions that protoc itself emits, so class names
 * and base paths have to agree with protoc's own.
 */
#include "tools/protoc-gen-om/Names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace omgen {

namespace {

// Walks outward from the innermost scope, putting each name in front: for C inside B inside A, "C"
// becomes "B_C", then "A_B_C". A null scope, as for a top-level type, leaves the name unchanged.
std::string joinedScope(const google::protobuf::Descriptor* scope, std::string name) {
    for (; scope != nullptr; scope = scope->containing_type()) {
        name = scope->name() + "_" + name;
    }
    return name;
}

}  // namespace

std::string Names::className(const google::protobuf::Descriptor* message) {
    return joinedScope(message->containing_type(), message->name());
}

std::string Names::className(const google::protobuf::EnumDescriptor* enumeration) {
    return joinedScope(enumeration->containing_type(), enumeration->name());
}

std::string Names::builderName(const google::protobuf::Descriptor* message) {
    return className(message) + "_Builder";
}

std::string Names::camelName(const google::protobuf::FieldDescriptor* field) {
    return field->camelcase_name();
}

std::string Names::upperFirst(std::string text) {
    if (!text.empty()) {
        // The cast matters because toupper is undefined for negative values, which a plain char
        // may hold.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string Names::protocAccessor(const google::protobuf::FieldDescriptor* field) {
    return field->name();
}

std::string Names::rootName(const google::protobuf::FileDescriptor* file) {
    std::string name = file->name();
    std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    // The length test keeps the subtraction from wrapping below zero, and a name that is nothing
    // but the suffix stays whole.
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".proto") == 0) {
        name.resize(name.size() - 6);
    }
    return "OM" + name + "Root";
}

// Unlike rootName, this keeps the directories, since the result is a path: "a/b.proto" gives
// "a/b".
std::string Names::basePath(const google::protobuf::FileDescriptor* file) {
    std::string name = file->name();
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".proto") == 0) {
        name.resize(name.size() - 6);
    }
    return name;
}

bool Names::isCppKeyword(const std::string& word) {
    // The size must equal the number of entries; a larger one would leave null pointers at the end
    // for the search to compare with. Besides keywords, the table holds names that standard or
    // system headers may define as macros, such as errno and major.
    static const std::array<const char*, 97> keywords = {
        "alignas",       "alignof",     "and",
        "and_eq",        "asm",         "auto",
        "bitand",        "bitor",       "bool",
        "break",         "case",        "catch",
        "char",          "char8_t",     "char16_t",
        "char32_t",      "class",       "compl",
        "concept",       "const",       "consteval",
        "constexpr",     "constinit",   "const_cast",
        "continue",      "co_await",    "co_return",
        "co_yield",      "decltype",    "default",
        "delete",        "do",          "double",
        "dynamic_cast",  "else",        "enum",
        "explicit",      "export",      "extern",
        "false",         "float",       "for",
        "friend",        "goto",        "if",
        "inline",        "int",         "long",
        "mutable",       "namespace",   "new",
        "noexcept",      "not",         "not_eq",
        "nullptr",       "operator",    "or",
        "or_eq",         "private",     "protected",
        "public",        "register",    "reinterpret_cast",
        "requires",      "return",      "short",
        "signed",        "sizeof",      "static",
        "static_assert", "static_cast", "struct",
        "switch",        "template",    "this",
        "thread_local",  "throw",       "true",
        "try",           "typedef",     "typeid",
        "typename",      "union",       "unsigned",
        "using",         "virtual",     "void",
        "volatile",      "wchar_t",     "while",
        "xor",           "xor_eq",      "NULL",
        "assert",        "errno",       "major",
        "minor"};
    return std::any_of(keywords.begin(), keywords.end(),
                       [&word](const char* keyword) { return word == keyword; });
}

}  // namespace omgen
