/*
 * Hands protoc's plugin exchange over stdin and stdout to one OMGenerator.
 */
#include "tools/protoc-gen-om/OMGenerator.h"

#include <google/protobuf/compiler/plugin.h>

int main(int argc, char* argv[]) {
    omgen::OMGenerator generator;
    return google::protobuf::compiler::PluginMain(argc, argv, &generator);
}
