#include "tools/protoc-gen-om/OMGenerator.h"

#include "tools/protoc-gen-om/MessageWriter.h"
#include "tools/protoc-gen-om/Names.h"
#include "tools/protoc-gen-om/RootWriter.h"

#include <google/protobuf/io/printer.h>
#include <google/protobuf/io/zero_copy_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <functional>
#include <memory>
#include <vector>

namespace omgen {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::compiler::GeneratorContext;
using google::protobuf::io::Printer;
using google::protobuf::io::StringOutputStream;
using google::protobuf::io::ZeroCopyOutputStream;

// Every message of the file, outer ones before the ones nested in them.
std::vector<const Descriptor*> allMessages(const FileDescriptor* file) {
    std::vector<const Descriptor*> messages;
    std::function<void(const Descriptor*)> visit = [&](const Descriptor* message) {
        messages.push_back(message);
        for (int i = 0; i < message->nested_type_count(); ++i) {
            visit(message->nested_type(i));
        }
    };
    for (int i = 0; i < file->message_type_count(); ++i) {
        visit(file->message_type(i));
    }
    return messages;
}

std::vector<const EnumDescriptor*> allEnums(const FileDescriptor* file) {
    std::vector<const EnumDescriptor*> enums;
    for (int i = 0; i < file->enum_type_count(); ++i) {
        enums.push_back(file->enum_type(i));
    }
    for (const Descriptor* message : allMessages(file)) {
        for (int i = 0; i < message->enum_type_count(); ++i) {
            enums.push_back(message->enum_type(i));
        }
    }
    return enums;
}

}  // namespace

bool OMGenerator::Generate(const FileDescriptor* file, const std::string& /*parameter*/,
                           GeneratorContext* context, std::string* error) const {
    if (!file->package().empty()) {
        *error = file->name() + ": the definition files declare no package";
        return false;
    }
    const std::vector<const Descriptor*> messages = allMessages(file);
    for (const Descriptor* message : messages) {
        std::string problem = MessageWriter(message).problem();
        if (!problem.empty()) {
            *error = file->name() + ": " + problem;
            return false;
        }
    }
    // An absent enumeration field reads as the first declared value, which the protocol
    // wants to be the lowest valid one.
    for (const EnumDescriptor* enumeration : allEnums(file)) {
        for (int i = 1; i < enumeration->value_count(); ++i) {
            if (enumeration->value(i)->number() < enumeration->value(0)->number()) {
                *error = file->name() + ": the first value of " + enumeration->full_name() +
                         " is not its lowest, yet absent fields read as it";
                return false;
            }
        }
    }
    const RootWriter root(file);
    if (std::string problem = root.problem(); !problem.empty()) {
        *error = file->name() + ": " + problem;
        return false;
    }

    const std::string base = Names::basePath(file);
    const std::string protocHeader = base + ".pb.h";
    {
        std::unique_ptr<ZeroCopyOutputStream> stream(
            context->OpenForInsert(protocHeader, "includes"));
        Printer out(stream.get(), '$');
        out.Print(
            "#include <atomic>\n"
            "#include <cstdint>\n"
            "#include <iosfwd>\n"
            "#include <memory>\n"
            "#include <string>\n"
            "#include <string_view>\n"
            "\n"
            "#include \"platform/error/Error.h\"\n"
            "#include \"protocol/runtime/OMExtension.h\"\n"
            "#include \"protocol/runtime/OMExtensionRegistry.h\"\n"
            "#include \"protocol/runtime/OMMessageSupport.h\"\n"
            "\n");
        for (const Descriptor* message : messages) {
            out.Print("class $builder$;\n", "builder", Names::builderName(message));
        }
    }
    for (const Descriptor* message : messages) {
        std::unique_ptr<ZeroCopyOutputStream> stream(
            context->OpenForInsert(protocHeader, "class_scope:" + message->full_name()));
        Printer out(stream.get(), '$');
        MessageWriter(message).writeClassScope(out);
        if (message == root.rootMessage()) {
            root.writeClassScope(out);
        }
    }
    {
        std::unique_ptr<ZeroCopyOutputStream> stream(
            context->OpenForInsert(protocHeader, "global_scope"));
        Printer out(stream.get(), '$');
        out.Print("#include \"$header$\"\n", "header", base + ".om.h");
    }

    // The builders' member definitions, written beside their classes and put into the
    // source file below.
    std::string builderDefinitions;
    {
        std::unique_ptr<ZeroCopyOutputStream> stream(context->Open(base + ".om.h"));
        StringOutputStream definitionStream(&builderDefinitions);
        Printer definitions(&definitionStream, '$');
        Printer out(stream.get(), '$');
        out.Print(
            "// Generated by protoc-gen-om from $file$; do not edit.\n"
            "// The builders, enumeration checks and root of the file's messages; included\n"
            "// by $header$, which is the header to include.\n"
            "#pragma once\n"
            "\n"
            "#include \"$header$\"\n",
            "file", file->name(), "header", protocHeader);
        for (const EnumDescriptor* enumeration : allEnums(file)) {
            out.Print(
                "\n"
                "// Whether `value` is one of the numbers the enumeration defines.\n"
                "inline bool $name$IsValidValue(int32_t value) { return ::$name$_IsValid(value); "
                "}\n",
                "name", Names::className(enumeration));
        }
        for (const Descriptor* message : messages) {
            MessageWriter(message).writeBuilder(out, definitions);
        }
        if (root.rootMessage() == nullptr) {
            root.writeStandaloneClass(out);
        }
    }
    {
        std::unique_ptr<ZeroCopyOutputStream> stream(context->Open(base + ".om.cc"));
        Printer out(stream.get(), '$');
        out.Print(
            "// Generated by protoc-gen-om from $file$; do not edit.\n"
            "#include \"$header$\"\n"
            "\n"
            "#include <google/protobuf/descriptor.h>\n"
            "#include <google/protobuf/message.h>\n",
            "file", file->name(), "header", protocHeader);
        out.PrintRaw(builderDefinitions);
        for (const Descriptor* message : messages) {
            MessageWriter(message).writeMessageDefinitions(out);
            MessageWriter(message).writeSourceDefinitions(out);
        }
        root.writeSourceDefinitions(out);
    }
    return true;
}

}  // namespace omgen
