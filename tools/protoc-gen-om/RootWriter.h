#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/printer.h>

#include <string>
#include <vector>

namespace omgen {

// Writes the root class of a definition file: one accessor per extension the file
// declares, registerAllExtensions and extensionRegistry. When the file declares a
// message named after its root (where its extensions live), the root API goes into that
// class; otherwise the root is a class of its own.
class RootWriter {
  public:
    explicit RootWriter(const google::protobuf::FileDescriptor* file);

    std::string problem() const;
    // The file's message that serves as root, or nullptr.
    const google::protobuf::Descriptor* rootMessage() const { return rootMessage_; }

    void writeClassScope(google::protobuf::io::Printer& out) const;
    void writeStandaloneClass(google::protobuf::io::Printer& out) const;
    void writeSourceDefinitions(google::protobuf::io::Printer& out) const;

  private:
    void writeDeclarations(google::protobuf::io::Printer& out) const;

    const google::protobuf::FileDescriptor* file_;
    std::string name_;
    const google::protobuf::Descriptor* rootMessage_ = nullptr;
    // In ascending extension number.
    std::vector<const google::protobuf::FieldDescriptor*> extensions_;
};

}  // namespace omgen
