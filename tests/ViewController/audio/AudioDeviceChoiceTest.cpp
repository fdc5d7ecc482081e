// Which device a stored choice means among the devices of one direction.
#include "ViewController/Sound/AudioDeviceChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ombrel::ui::AudioDeviceChoice;
using platform::audio::AudioDeviceInfo;
using Basis = AudioDeviceChoice::Basis;

// Two devices share a name and differ only by id, so a case can tell a match by id (index 2) from
// a match by name (index 1).
const std::vector<AudioDeviceInfo> kDevices = {{"Built-in Microphone", "builtin"},
                                               {"USB Headset", "usb-1"},
                                               {"USB Headset", "usb-2"},
                                               {"Line In", "line-in"}};

// defaultIndex is a position in devices, and -1 means there is no default. An expected value left
// as {} means that nothing is chosen.
struct ChoiceCase {
    std::string what;
    std::vector<AudioDeviceInfo> devices;
    int defaultIndex;
    AudioDeviceChoice::Stored stored;
    AudioDeviceChoice::Choice expected;
};

// Each step is tried only when the one before finds no device. For {"usb-9", "USB Headset"} no id
// matches, the name fits indexes 1 and 2, and the first of them is expected, although the default
// is index 0. A default of 4 in a list of four is out of range and gives nothing, as -1 does.
TEST(AudioDeviceChoiceTest, AStoredIdWinsThenAStoredNameThenTheSystemDefault) {
    const ChoiceCase cases[] = {
        {"stored id present: that device, not the first of its name",
         kDevices,
         0,
         {"usb-2", "USB Headset"},
         {kDevices[2], Basis::StoredId}},
        {"stored id of a device renamed since",
         kDevices,
         0,
         {"line-in", "Old Line In"},
         {kDevices[3], Basis::StoredId}},
        {"stored name only: the first device of that name",
         kDevices,
         0,
         {"", "USB Headset"},
         {kDevices[1], Basis::StoredName}},
        {"neither: the system default", kDevices, 3, {}, {kDevices[3], Basis::SystemDefault}},
        {"a device gone: the system default",
         kDevices,
         0,
         {"bt-7", "Bluetooth Headset"},
         {kDevices[0], Basis::SystemDefault}},
        {"an id gone whose name is still there: by the name",
         kDevices,
         0,
         {"usb-9", "USB Headset"},
         {kDevices[1], Basis::StoredName}},
        {"a device gone and no default: nothing", kDevices, -1, {"bt-7", "Bluetooth Headset"}, {}},
        {"a default beyond the list: nothing", kDevices, 4, {}, {}},
        {"no devices: nothing", {}, 0, {"usb-1", "USB Headset"}, {}},
    };
    for (const ChoiceCase& c : cases) {
        // Puts the case's description into a failure's message, since the cases share one
        // assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AudioDeviceChoice(c.devices, c.defaultIndex).choose(c.stored), c.expected);
    }
}

}  // namespace
