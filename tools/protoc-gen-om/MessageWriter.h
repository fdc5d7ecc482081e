#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/printer.h>

#include <map>
#include <string>

namespace omgen {

class Members;

// Writes the API of one message class: its additions inside protoc's class, its builder,
// and their definitions.
class MessageWriter {
  public:
    explicit MessageWriter(const google::protobuf::Descriptor* message);

    // Names that would clash with each other or with the fixed operations; empty when
    // the message can be generated.
    std::string problem() const;

    void writeClassScope(google::protobuf::io::Printer& out) const;
    // The builder's class goes to `header`, the definitions of its members to `source`.
    void writeBuilder(google::protobuf::io::Printer& header,
                      google::protobuf::io::Printer& source) const;
    // The definitions of the class scope's members, for the source file.
    void writeMessageDefinitions(google::protobuf::io::Printer& source) const;
    void writeSourceDefinitions(google::protobuf::io::Printer& out) const;

  private:
    using Vars = std::map<std::string, std::string>;

    Vars fieldVars(const google::protobuf::FieldDescriptor* field) const;
    void writeReads(const Members& members, const std::string& self) const;
    void writeFieldWrites(const Members& members,
                          const google::protobuf::FieldDescriptor* field) const;
    void writeExtensionReads(google::protobuf::io::Printer& out, const std::string& self) const;
    void writeExtensionWrites(google::protobuf::io::Printer& out) const;
    bool isEnvelope() const { return message_->extension_range_count() > 0; }

    const google::protobuf::Descriptor* message_;
    Vars vars_;
};

}  // namespace omgen
