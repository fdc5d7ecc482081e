#pragma once

#include <string>
#include <vector>

// The desktop's own proxy settings, which the network settings' button opens: one
// fixed program and its fixed arguments, started without a shell. An empty command
// hides the button. One shared value; tests register their own before first use.
struct SystemProxySettings {
    // The network panel of the GNOME settings, where a GNOME desktop keeps its proxy.
    std::vector<std::string> command{"gnome-control-center", "network"};
};
