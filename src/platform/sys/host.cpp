#include "platform/sys/host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qsys {
namespace {

struct Override {
    bool active = false;
    std::optional<HostIdentity> identity;
};

Override &hostOverride()
{
    static Override o;
    return o;
}

// Asked through the C library rather than QtNetwork: linked, QtNetwork and
// the libraries it needs were loaded and bound at every start for this one
// look-up.

QString dotted(const sockaddr *address)
{
    char text[INET_ADDRSTRLEN] = {};
    const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(address);
    if (!inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

QString computerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString resolvedIPv4(const QString &computer)
{
    if (computer.isEmpty())
        return {};
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(computer.toLocal8Bit().constData(), nullptr, &hints, &found) != 0)
        return {};
    QString ip;
    for (const addrinfo *a = found; a && ip.isEmpty(); a = a->ai_next)
        if (a->ai_family == AF_INET)
            ip = dotted(a->ai_addr);
    freeaddrinfo(found);
    return ip;
}

// The first IPv4 address of the interfaces, one other than loopback first.
QString interfaceIPv4()
{
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return {};
    QString outer;
    QString loopback;
    for (const ifaddrs *i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
        const bool isLoopback = (ntohl(ipv4->sin_addr.s_addr) >> 24) == 127;
        QString &slot = isLoopback ? loopback : outer;
        if (slot.isEmpty())
            slot = dotted(i->ifa_addr);
    }
    freeifaddrs(interfaces);
    return outer.isEmpty() ? loopback : outer;
}

} // namespace

std::optional<HostIdentity> localHost()
{
    if (hostOverride().active)
        return hostOverride().identity;

    HostIdentity id;
    id.computer = computerName();
    // The resolver knows the name from /etc/hosts at once; a machine whose
    // name does not resolve still has its interfaces' addresses.
    id.ip = resolvedIPv4(id.computer);
    if (id.ip.isEmpty())
        id.ip = interfaceIPv4();
    if (id.computer.isEmpty() || id.ip.isEmpty())
        return std::nullopt;
    return id;
}

void setHostOverride(std::optional<HostIdentity> identity)
{
    hostOverride() = {true, std::move(identity)};
}

void resetHostOverride()
{
    hostOverride() = {};
}

} // namespace qsys
