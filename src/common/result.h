#pragma once

// The one way a step tells a refusal: a Result that is either done or
// refused with the message the user is to see (in the system's words), and
// Expected<T>, the same carrying the value a step gives when done:
//
//   quelt::Result r = quelt::removeAtOnce(m_warehouses);
//   if (!r)
//       quelt::dataError(r.message());
//
//   const quelt::Expected<QString> number = quelt::nextNumber(db, source, stem);
//   if (!number)
//       return number.result();   // the refusal, passed on
//   use(*number);

#include <QString>

#include <optional>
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

/// Done with a value of T, or refused with a message. Made from a value
/// (done) or from a refused Result (a done Result carries no value).
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(const Result &refusal) : m_message(refusal.message()) { Q_ASSERT(!refusal.ok()); }
    static Expected refused(QString message) { return Expected(Result::refused(std::move(message))); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    /// The refusal's message; empty when done.
    const QString &message() const { return m_message; }
    /// Done or refused, without the value.
    Result result() const { return ok() ? Result() : Result::refused(m_message); }

    /// The value; only when done.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    T &&operator*() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }

private:
    std::optional<T> m_value;
    QString m_message;
};

} // namespace quelt
