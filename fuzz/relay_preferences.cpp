// Feeds arbitrary bytes as the preferences file ("qdsettings.ini") to the start of the trigger-frame relay,
// as the program does when it starts or the user saves Preferences > Network
// (MulticastManager::startFromPreferences): the relay switched on or off, listening on an address and port
// the file names, or connecting out to a host it names.
//
// The target runs in a network namespace of its own with only the loopback up, so whatever host or address
// the file names, nothing leaves this process's loopback. Where no such namespace can be had, an input that
// would connect out to anything but a loopback address given as a number is passed over: the file's host
// could be any machine's.
//
// What must hold: a relay that did not start says why, and one the file leaves off starts nothing; a relay
// listening serves on the port the file names, and a port outside 1 to 65535 starts nothing.
#include "comm/link/MulticastManager.h"
#include "common/DirHelper.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "fuzz/FailOnAssert.h"
#include "fuzz/FuzzFiles.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {
wxString g_folder;
bool g_ownNetwork = false;

bool numericLoopback(const wxString& host)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.utf8_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool loopback = true;
    for (const addrinfo* a = found; a; a = a->ai_next)
    {
        if (a->ai_family == AF_INET)
            loopback =
                loopback &&
                (ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr) >> 24) == 127;
        else if (a->ai_family == AF_INET6)
            loopback = loopback &&
                       IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
        else
            loopback = false;
    }
    freeaddrinfo(found);
    return loopback;
}

// A network namespace of this process's own, its loopback up: the relay's sockets reach nothing else.
bool ownLoopbackOnly()
{
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request = {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_ownNetwork = ownLoopbackOnly();
    if (!g_ownNetwork)
        std::fprintf(stderr, "fuzz_relay_preferences: no network namespace of its own; hosts other than a "
                             "numeric loopback address are passed over\n");
    fuzzfiles::quietStart();
    // The preferences reader is the toolkit's configuration reader, which asserts on names it then
    // refuses anyway (an empty key, a group header repeated), as fuzz_settings_files tolerates.
    fuzzasserts::tolerate("fileconf.cpp", "!strName.empty()");
    fuzzasserts::tolerate("fileconf.cpp", "!m_pParent || !m_pLine || !pLine");
    g_folder = fuzzfiles::folder("relay");
    std::ifstream shipped(QUOR_FUZZ_RESOURCES "/config/preferences.xml", std::ios::binary);
    std::stringstream text;
    text << shipped.rdbuf();
    fuzzfiles::put(g_folder + "/preferences.xml", text.str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, g_folder);
    fuzzfiles::put(g_folder + "/qdsettings.ini", std::string(reinterpret_cast<const char*>(data), size));
    QDPreferences::Scope store(std::make_unique<FileSecretProtector>(g_folder + "/secrets"));
    const bool enabled = QDPreferences::GetValueLong("/web/multicast_enabled") != 0;
    const bool listening = QDPreferences::GetValueLong("/web/multicast_mode") == 0;
    if (!g_ownNetwork && enabled && !listening &&
        !numericLoopback(QDPreferences::GetValue("/web/multicast_host")))
        return 0;
    MulticastManager relay;
    wxString why;
    const bool started = relay.startFromPreferences(why);
    if (started != why.empty())
        abort();
    if (!enabled && (!started || relay.getListenPort() != 0 || relay.getPeerCount() != 0))
        abort();
    // A relay that started is on the port the settings give, and one they give no port for never starts.
    long port = 0;
    wxString wrongPort;
    const bool portGiven = QDPreferences::GetPort("/web/multicast_port", port, wrongPort);
    if (enabled && started && !portGiven)
        abort();
    if (enabled && listening && started && relay.getListenPort() != port)
        abort();
    relay.poll();
    return 0;
}
