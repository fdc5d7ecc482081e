#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/printer.h>

#include <map>
#include <string>

namespace omgen {

// Writes the API of one message class: its additions inside protoc's class, its builder,
// and their definitions.
class MessageWriter {
  public:
    explicit MessageWriter(const google::protobuf::Descriptor* message);

    // Names that would clash with each other or with the fixed operations; empty when
    // the message can be generated.
    std::string problem() const;

    void writeClassScope(google::protobuf::io::Printer& out) const;
    void writeBuilder(google::protobuf::io::Printer& out) const;
    void writeInlineDefinitions(google::protobuf::io::Printer& out) const;
    void writeSourceDefinitions(google::protobuf::io::Printer& out) const;

  private:
    using Vars = std::map<std::string, std::string>;

    Vars fieldVars(const google::protobuf::FieldDescriptor* field) const;
    void writeReads(google::protobuf::io::Printer& out, const std::string& self) const;
    void writeFieldWrites(google::protobuf::io::Printer& out,
                          const google::protobuf::FieldDescriptor* field) const;
    void writeExtensionReads(google::protobuf::io::Printer& out, const std::string& self) const;
    void writeExtensionWrites(google::protobuf::io::Printer& out) const;
    bool isEnvelope() const { return message_->extension_range_count() > 0; }

    const google::protobuf::Descriptor* message_;
    Vars vars_;
};

}  // namespace omgen
