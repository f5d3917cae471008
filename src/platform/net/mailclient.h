#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qnet {

/// A new mail for the user's own mail program to show, for the user to
/// check and send there.
struct ComposeRequest {
    QString to; // address; empty leaves it for the user to fill in
    QString toName;
    QString subject;
    QString body;
    QStringList attachments; // file paths
};

/// The command line that asks the desktop's mail program to compose the
/// mail (xdg-email).
QStringList composeArguments(const ComposeRequest &request);

/// Opens the user's mail program with the mail filled in. False, with a
/// message that says so and where the attachment lies, when the desktop
/// offers no way to do it.
bool composeInMailClient(const ComposeRequest &request, QString *message);

/// Replaces how the mail program is started (tests record the call instead
/// of starting anything); an empty function goes back to the real one.
using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
void setMailClientStarter(ProgramStarter starter);

} // namespace qnet
