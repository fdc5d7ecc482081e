/*
 * Moves the process into a new network namespace and then switches on its loopback interface,
 * which the kernel creates in the down state. The plain request comes first; if it is refused, a
 * user namespace is created along with the network one.
 */
#include "tests/platform/webrtc/PrivateNetwork.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrel::test {
namespace {

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // The flush sends the buffered text to the kernel, so a refused write shows in the result.
    return static_cast<bool>(out.flush());
}

bool bringLoopbackUp(std::string* why) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first, so that the write below only adds to them.
    bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (!ok) {
        *why = std::string("cannot bring lo up: ") + std::strerror(errno);
    }
    close(fd);
    return ok;
}

}  // namespace

bool enterPrivateNetwork(std::string* why) {
    const char* wanted = std::getenv("OMBREL_TEST_PRIVATE_NETWORK");
    if (wanted != nullptr && std::strcmp(wanted, "0") == 0) {
        *why = "turned off by OMBREL_TEST_PRIVATE_NETWORK=0";
        return false;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        // Without the right to make one, a user namespace of our own gives it.
        uid_t uid = getuid();
        // Both ids are read before unshare, because in the new user namespace they are unmapped
        // until the maps are written.
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *why = std::string("unshare: ") + std::strerror(errno);
            return false;
        }
        // Without privileges, the kernel accepts a gid_map only after setgroups is denied.
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    return bringLoopbackUp(why);
}

}  // namespace ombrel::test
