#pragma once

#include <google/protobuf/compiler/code_generator.h>

#include <string>

namespace omgen {

// The protoc plugin: run beside --cpp_out in the same protoc call, it adds this system's
// message API to protoc's classes through their insertion points, and writes the
// builders, validity functions and root of each file into `<file>.om.h` and `.om.cc`.
class OMGenerator final : public google::protobuf::compiler::CodeGenerator {
  public:
    bool Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                  google::protobuf::compiler::GeneratorContext* context,
                  std::string* error) const override;
};

}  // namespace omgen
