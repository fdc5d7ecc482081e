#pragma once

#include <google/protobuf/descriptor.h>

#include <string>

namespace omgen {

// How the generated API names classes, fields and roots.
class Names {
  public:
    // The C++ class of a message or enumeration: nested names joined by '_'
    // (`OMJoinConferenceRequest_Offer`). Files carry no package.
    static std::string className(const google::protobuf::Descriptor* message);
    static std::string className(const google::protobuf::EnumDescriptor* enumeration);
    static std::string builderName(const google::protobuf::Descriptor* message);

    // The camelCase name of a field or extension (`conferenceId`), and the same with its
    // first letter raised (`ConferenceId`) behind a prefix.
    static std::string camelName(const google::protobuf::FieldDescriptor* field);
    static std::string upperFirst(std::string text);

    // protoc's own accessor of a field (`conference_id`).
    static std::string protocAccessor(const google::protobuf::FieldDescriptor* field);

    // The root class of a definition file: "OM", the file's base name, "Root"
    // (`envelope/ClientCommon.proto` gives `OMClientCommonRoot`).
    static std::string rootName(const google::protobuf::FileDescriptor* file);

    // The generated file names: `envelope/ClientCommon.pb.h`, `.om.h`, `.om.cc`.
    static std::string basePath(const google::protobuf::FileDescriptor* file);

    static bool isCppKeyword(const std::string& word);
};

}  // namespace omgen
