#pragma once

// This computer's name and first IPv4 address, for the login record.

#include <QString>

#include <optional>

namespace qsys {

struct HostIdentity {
    QString computer; // the computer's name
    QString ip;       // first IPv4 address, dotted decimal
};

/// The host name resolved to its first IPv4 address. Empty when the name
/// does not resolve and no network interface has an IPv4 address.
std::optional<HostIdentity> localHost();

/// Fixes what localHost() answers (tests); std::nullopt to answer "no
/// network"; resetHostOverride() returns to the real look-up.
void setHostOverride(std::optional<HostIdentity> identity);
void resetHostOverride();

} // namespace qsys
