// Golden cases of whole frames as the connection writes and reads them: the varint32
// length, then the message it announces.
#pragma once

#include "tests/protocol/envelope/WireGolden.h"

#include <google/protobuf/io/coded_stream.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace wireframe {

// A case whose message `build` makes and whose bytes are its frame; decoding refuses a
// prefix that announces another length than the bytes that follow.
template <typename T>
wiregolden::GoldenCase golden(std::string name, std::string hex,
                              std::function<std::shared_ptr<const T>()> build,
                              std::function<void(const T&)> check = {}) {
    wiregolden::GoldenCase c =
        wiregolden::golden<T>(std::move(name), std::move(hex), std::move(build), std::move(check));
    c.build = [build = c.build] {
        auto built = build();
        built.first = dynamic_cast<const T&>(*built.second).encodeDelimited();
        return built;
    };
    c.decode = [](std::string_view frame, const OMExtensionRegistry& registry)
        -> std::shared_ptr<const google::protobuf::Message> {
        google::protobuf::io::CodedInputStream input(
            reinterpret_cast<const std::uint8_t*>(frame.data()), static_cast<int>(frame.size()));
        std::uint32_t length = 0;
        if (!input.ReadVarint32(&length)) {
            return nullptr;
        }
        const auto prefix = static_cast<std::size_t>(input.CurrentPosition());
        if (length != frame.size() - prefix) {
            return nullptr;
        }
        return T::parseFromData(frame.substr(prefix), registry);
    };
    c.encode = [](const google::protobuf::Message& m) {
        return dynamic_cast<const T&>(m).encodeDelimited();
    };
    return c;
}

}  // namespace wireframe
