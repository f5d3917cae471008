#pragma once

#include <QString>

#include <functional>

namespace qoffice {

/// Called during long work with the count done so far and the total (0 when
/// unknown); returning false asks the work to stop as soon as it can.
using Progress = std::function<bool(int done, int total)>;

/// The outcome of a file operation: ok, or failed with a message in the
/// user's words, or stopped by the user.
struct Result {
    bool ok = true;
    bool cancelled = false;
    QString error;
    /// Something the user should know although the work was done (such as
    /// characters an encoding lacks).
    QString warning;

    static Result success() { return {}; }
    static Result failure(const QString &message) { return {false, false, message, {}}; }
    static Result stopped() { return {false, true, QStringLiteral("作業已取消"), {}}; }
    explicit operator bool() const { return ok; }
};

} // namespace qoffice
