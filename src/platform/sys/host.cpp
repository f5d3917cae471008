#include "platform/sys/host.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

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

QString firstIPv4(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return {};
}

} // namespace

std::optional<HostIdentity> localHost()
{
    if (hostOverride().active)
        return hostOverride().identity;

    HostIdentity id;
    id.computer = QHostInfo::localHostName();
    // The resolver knows the name from /etc/hosts at once; a machine whose
    // name does not resolve still has its interfaces' addresses.
    id.ip = firstIPv4(QHostInfo::fromName(id.computer).addresses());
    if (id.ip.isEmpty()) {
        QList<QHostAddress> outer, loopback;
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            (a.isLoopback() ? loopback : outer).append(a);
        id.ip = firstIPv4(outer);
        if (id.ip.isEmpty())
            id.ip = firstIPv4(loopback);
    }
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
