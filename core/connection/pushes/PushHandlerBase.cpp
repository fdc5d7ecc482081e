/*
 * Files each entry under a name made from its payload class, then looks it up by the payload's
 * descriptor name and posts it to the main queue.
 */
#include "core/connection/pushes/PushHandlerBase.h"

#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

#include <google/protobuf/descriptor.h>

#include <exception>
#include <stdexcept>

namespace {
constexpr std::string_view kLogTag = "PushHandler";
}

std::string PushHandlerBase::entryNameForClass(std::string_view className) {
    // "OMErrorPushUp" becomes "handleOMErrorPushUp:".
    return "handle" + std::string(className) + ":";
}

void PushHandlerBase::addHandler(const std::string& className, Entry entry) {
    std::string name = entryNameForClass(className);
    // Both maps are written together; adding a class again replaces its entry.
    handledClasses_[className] = name;
    entries_[name] = std::move(entry);
}

bool PushHandlerBase::canHandleType(std::string_view className) const {
    return handledClasses_.find(className) != handledClasses_.end();
}

void PushHandlerBase::handle(const std::shared_ptr<const google::protobuf::Message>& payload) {
    const std::string& className = payload->GetDescriptor()->name();
    auto entry = entries_.find(entryNameForClass(className));
    if (entry == entries_.end()) {
        throw std::invalid_argument("Push has not associated selector in manager");
    }
    // The task holds its own copy of the entry and shares the payload, so both outlive this call.
    platform::MainQueue::main()->post([run = entry->second, payload, name = entry->first] {
        try {
            run(payload);
        } catch (const std::exception& failure) {
            platform::log::error(kLogTag, name + " failed: " + failure.what());
        }
    });
}
