#pragma once

// Two PDF files compared where a reader sees them, through poppler's tools:
// pages as pictures, the text copied out of them and the fonts they list.
// The report tests and bench_report check the glyph-run output against
// drawText's with it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace reptest {

inline bool pdfToolsInstalled()
{
    for (const char *tool : {"pdftoppm", "pdftotext", "pdffonts"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

inline QByteArray toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray("failed: ") + program.toUtf8();
    return p.readAllStandardOutput();
}

// pdffonts without the object numbers (the last two columns), in name
// order: the PDF writer lists its fonts in an order of its own.
inline QByteArray fontList(const QString &pdf)
{
    QStringList lines;
    for (const QByteArray &line : toolOutput(QStringLiteral("pdffonts"), {pdf}).split('\n'))
        lines.append(QString::fromUtf8(line).remove(QRegularExpression(QStringLiteral("\\s+\\d+\\s+\\d+\\s*$"))));
    std::sort(lines.begin(), lines.end());
    return lines.join(u'\n').toUtf8();
}

/// What differs between `a` and `b`: the pictures of `pages` (from 1) at
/// `dpi`, compared pixel for pixel; the text of `pdftotext -layout`; the
/// fonts of `pdffonts`. Empty when they are the same.
inline QStringList pdfDifferences(const QString &a, const QString &b, const QList<int> &pages, int dpi = 100)
{
    QStringList out;
    QTemporaryDir dir;
    for (int page : pages) {
        QByteArray pictures[2];
        for (int i = 0; i < 2; ++i) {
            const QString prefix = dir.filePath(QStringLiteral("p%1-%2").arg(page).arg(i));
            toolOutput(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                        QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), i ? b : a, prefix});
            QFile f(prefix + QStringLiteral(".ppm"));
            if (f.open(QIODevice::ReadOnly))
                pictures[i] = f.readAll();
        }
        if (pictures[0].isEmpty() || pictures[0] != pictures[1])
            out.append(QStringLiteral("page %1 looks different").arg(page));
    }
    const QStringList text = {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (toolOutput(QStringLiteral("pdftotext"), text + QStringList{a, QStringLiteral("-")})
        != toolOutput(QStringLiteral("pdftotext"), text + QStringList{b, QStringLiteral("-")}))
        out.append(QStringLiteral("the text differs"));
    if (fontList(a) != fontList(b))
        out.append(QStringLiteral("the fonts differ:\n") + QString::fromUtf8(fontList(a))
                   + QString::fromUtf8(fontList(b)));
    return out;
}

} // namespace reptest
