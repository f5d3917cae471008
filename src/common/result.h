#pragma once

// The one way a step tells a refusal: a Result that is either done or
// refused with the message the user is to see (in the system's words). It
// replaces bool-plus-QString pairs across common/ and the windows:
//
//   quelt::Result r = quelt::removeAtOnce(m_warehouses);
//   if (!r)
//       quelt::dataError(r.message());

#include <QString>

#include <utility>

namespace quelt {

class [[nodiscard]] Result {
public:
    /// Done.
    Result() = default;
    /// Refused, with the message to show.
    static Result refused(QString message)
    {
        Result r;
        r.m_refused = true;
        r.m_message = std::move(message);
        return r;
    }

    bool ok() const { return !m_refused; }
    explicit operator bool() const { return ok(); }
    /// The refusal's message; empty when done.
    const QString &message() const { return m_message; }

private:
    bool m_refused = false;
    QString m_message;
};

} // namespace quelt
