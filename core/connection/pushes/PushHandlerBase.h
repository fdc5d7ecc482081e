#pragma once

#include "core/connection/pushes/PushHandling.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// A push manager's dispatch by name: the payload classes it handles and, for each,
// its entry "handle<class name>:", run on the main thread. The names are compared
// as text, exactly as the payload classes are named.
class PushHandlerBase : public PushHandling {
  public:
    using Entry = std::function<void(const std::shared_ptr<const google::protobuf::Message>&)>;

    // Handles payloads of class `className` with `entry`, filed as "handle<className>:".
    void addHandler(const std::string& className, Entry entry);

    static std::string entryNameForClass(std::string_view className);

    bool canHandleType(std::string_view className) const override;
    // A payload whose entry is missing is a programming error (std::invalid_argument
    // "Push has not associated selector in manager"). An entry that throws is logged
    // on the main thread and goes no further.
    void handle(const std::shared_ptr<const google::protobuf::Message>& payload) override;

  private:
    // Filled while the manager is made, read afterwards.
    std::map<std::string, std::string, std::less<>> handledClasses_;  // class name -> entry name
    std::map<std::string, Entry, std::less<>> entries_;
};
