#pragma once

// Opening documents and addresses with the desktop's handler, and starting
// outside programs from the program folder.

#include <QString>
#include <QStringList>

namespace qsys {

/// Opens a file or a web address with the desktop's default handler.
/// False when there is no such file or no handler took it.
bool shellOpen(const QString &fileOrUrl);

/// Starts a program detached. A bare name is looked for in the program
/// folder first (with and without a ".exe" ending), then on the PATH.
/// False when no such program exists or it could not be started.
bool startProgram(const QString &program, const QStringList &arguments = {}, const QString &workingDir = QString());

/// The path a bare program name resolves to, or empty when there is none.
QString findProgram(const QString &program);

} // namespace qsys
