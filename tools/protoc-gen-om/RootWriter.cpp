/*
 * Gathers a definition file's extensions once, in the constructor, and then prints the C++ text
 * that exposes them through a root class. The writers rely on problem() having returned an empty
 * string, since they look up a payload message for each extension without checking. Declarations
 * and definitions take their names from the same variable map, so the header and source text
 * agree. The sorted list also fixes the order of accessors and registration calls in the output.
 */
#include "tools/protoc-gen-om/RootWriter.h"

#include "tools/protoc-gen-om/Names.h"

#include <algorithm>
#include <map>
#include <set>

namespace omgen {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::io::Printer;

void collectExtensions(const Descriptor* message, std::vector<const FieldDescriptor*>& out) {
    for (int i = 0; i < message->extension_count(); ++i) {
        out.push_back(message->extension(i));
    }
    for (int i = 0; i < message->nested_type_count(); ++i) {
        collectExtensions(message->nested_type(i), out);
    }
}

// Needs a message-typed extension: message_type() is null for a scalar or enum one, and className
// would be handed that null.
std::map<std::string, std::string> extensionVars(const std::string& root,
                                                 const FieldDescriptor* extension) {
    std::map<std::string, std::string> vars;
    vars["root"] = root;
    vars["accessor"] = Names::camelName(extension);
    vars["envelope"] = "::" + Names::className(extension->containing_type());
    vars["payload"] = "::" + Names::className(extension->message_type());
    // The scope is where the extension is declared, not the message it extends. It is null at file
    // level, so an extension foo_bar yields ::foo_bar there, but ::Scope::foo_bar inside a message
    // whose class name is Scope.
    const Descriptor* scope = extension->extension_scope();
    vars["identifier"] =
        (scope != nullptr ? "::" + Names::className(scope) + "::" : std::string("::")) +
        extension->name();
    return vars;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// google/protobuf/any.proto gives false, my/google/protobuf/any.proto gives true.
bool isOwnDefinitionFile(const google::protobuf::FileDescriptor* file) {
    return file->name().rfind("google/protobuf/", 0) != 0;
}

}  // namespace

RootWriter::RootWriter(const google::protobuf::FileDescriptor* file)
    : file_(file), name_(Names::rootName(file)) {
    // Only top-level messages can become the root, while extensions are collected from every
    // nesting depth.
    for (int i = 0; i < file->message_type_count(); ++i) {
        if (file->message_type(i)->name() == name_) {
            rootMessage_ = file->message_type(i);
        }
        collectExtensions(file->message_type(i), extensions_);
    }
    for (int i = 0; i < file->extension_count(); ++i) {
        extensions_.push_back(file->extension(i));
    }
    // Extensions of different messages may share a number; the stable sort keeps those in
    // collection order, so the output doesn't vary between runs.
    std::stable_sort(extensions_.begin(), extensions_.end(),
                     [](const FieldDescriptor* a, const FieldDescriptor* b) {
                         return a->number() < b->number();
                     });
}

std::string RootWriter::problem() const {
    // Seeded with the root's fixed method names, so an extension can't claim either as its
    // accessor.
    std::set<std::string> used = {"registerAllExtensions", "extensionRegistry"};
    for (const FieldDescriptor* extension : extensions_) {
        if (extension->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE || extension->is_repeated()) {
            return "extension " + extension->full_name() +
                   " is not a single message, the only kind of payload the protocol has";
        }
        std::string accessor = Names::camelName(extension);
        if (!used.insert(accessor).second) {
            return "extension " + extension->full_name() + " gives the accessor " + accessor +
                   ", which is already taken";
        }
        // Only an extension declared inside the root message puts its identifier and accessor in
        // the same class, so equal names are accepted in other scopes.
        if (extension->extension_scope() != nullptr &&
            extension->extension_scope() == rootMessage_ && accessor == extension->name()) {
            return "extension " + extension->full_name() +
                   " needs a name of two words or more: its accessor would hide protoc's "
                   "identifier of the same name";
        }
    }
    return {};
}

void RootWriter::writeDeclarations(Printer& out) const {
    for (const FieldDescriptor* extension : extensions_) {
        out.Print(extensionVars(name_, extension),
                  "static const ::OMExtension<$envelope$, $payload$>& $accessor$();\n");
    }
    out.Print(
        "// Adds this file's own extensions, in ascending number, and nothing else.\n"
        "static void registerAllExtensions(::OMExtensionRegistry& registry);\n"
        "// This file's extensions, then those of the files it imports.\n"
        "static const ::OMExtensionRegistry& extensionRegistry();\n");
}

void RootWriter::writeClassScope(Printer& out) const {
    out.Print("\n// The root of this definition file: its extensions and their registry.\n");
    writeDeclarations(out);
}

void RootWriter::writeStandaloneClass(Printer& out) const {
    out.Print({{"root", name_}},
              "\n"
              "// The root of this definition file: its extensions and their registry.\n"
              "class $root$ {\n"
              " public:\n"
              "  $root$() = delete;\n"
              "\n");
    out.Indent();
    writeDeclarations(out);
    out.Outdent();
    out.Print("};\n");
}

void RootWriter::writeSourceDefinitions(Printer& out) const {
    for (const FieldDescriptor* extension : extensions_) {
        // The function-local static is built on the first call, so it doesn't depend on
        // initialization order across source files, and the returned reference stays valid.
        out.Print(extensionVars(name_, extension),
                  "\n"
                  "const ::OMExtension<$envelope$, $payload$>& $root$::$accessor$() {\n"
                  "    static const ::OMExtension<$envelope$, $payload$> extension("
                  "$identifier$);\n"
                  "    return extension;\n"
                  "}\n");
    }
    out.Print({{"root", name_}},
              "\n"
              "void $root$::registerAllExtensions(::OMExtensionRegistry& registry) {\n");
    // With no extensions the generated body would leave its parameter unused and could draw a
    // compiler warning.
    if (extensions_.empty()) {
        out.Print("    (void)registry;\n");
    }
    for (const FieldDescriptor* extension : extensions_) {
        out.Print(extensionVars(name_, extension), "    registry.addExtension($accessor$());\n");
    }
    out.Print({{"root", name_}},
              "}\n"
              "\n"
              "const ::OMExtensionRegistry& $root$::extensionRegistry() {\n"
              "    static const ::OMExtensionRegistry registry = [] {\n"
              "        ::OMExtensionRegistry made;\n"
              "        registerAllExtensions(made);\n");
    // Covers direct imports only, because registerAllExtensions adds just its own file's
    // extensions. If A imports B and B imports C, A's registry gets C's extensions only when A
    // imports C too.
    for (int i = 0; i < file_->dependency_count(); ++i) {
        if (isOwnDefinitionFile(file_->dependency(i))) {
            out.Print({{"imported", Names::rootName(file_->dependency(i))}},
                      "        ::$imported$::registerAllExtensions(made);\n");
        }
    }
    out.Print(
        "        return made;\n"
        "    }();\n"
        "    return registry;\n"
        "}\n");
}

}  // namespace omgen
