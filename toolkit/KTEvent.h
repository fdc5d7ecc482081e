#pragma once

#include <string_view>

// Base of every event of the bus. An event is published, and listeners
// register, under the name of its class; listeners that handle several types
// compare that name with class names written out as text, so the names are part
// of the contract between publishers and listeners. An event of a subclass is
// published under the subclass's name and does not reach the listeners of its
// base class.
//
// Every event class names itself with KT_EVENT_TYPE:
//
//     class ConnectedMonitorEvent : public KTEvent {
//       public:
//         KT_EVENT_TYPE(ConnectedMonitorEvent)
//     };
//     bus.addListener(listener, ConnectedMonitorEvent::classEventType());
class KTEvent {
  public:
    virtual ~KTEvent();

    static std::string_view classEventType() { return "KTEvent"; }
    virtual std::string_view eventType() const { return classEventType(); }
};

// The macro writes the class name once, so the published name cannot drift
// from the class's own.
#define KT_EVENT_TYPE(ClassName)                  \
    static std::string_view classEventType() {    \
        return #ClassName;                        \
    }                                             \
    std::string_view eventType() const override { \
        return classEventType();                  \
    }
