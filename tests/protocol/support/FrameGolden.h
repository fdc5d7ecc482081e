// Golden cases of whole frames as the connection writes and reads them: the varint32
// length, then the message it announces.
#pragma once

#include "protocol/runtime/FramePrefix.h"
#include "tests/protocol/envelope/WireGolden.h"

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
        using ombrel::protocol::FramePrefix;
        const FramePrefix prefix = FramePrefix::read(frame, FramePrefix::kMaximumLength);
        if (prefix.status != FramePrefix::Status::Complete ||
            prefix.length != frame.size() - prefix.size) {
            return nullptr;
        }
        return T::parseFromData(frame.substr(prefix.size), registry);
    };
    c.encode = [](const google::protobuf::Message& m) {
        return dynamic_cast<const T&>(m).encodeDelimited();
    };
    return c;
}

}  // namespace wireframe
