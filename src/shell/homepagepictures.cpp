// Draws the home page's pictures into a folder at build time:
//   quelt-homepagepictures <program folder>
// writes fpic/backup.jpg, fpic/dsbKSS.jpg, fpic/exit1.jpg and
// fteach/plenvohelp.htm under it.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "shell/homepagedrawing.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quelt-homepagepictures <program folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.mkpath(QStringLiteral("fpic")) || !root.mkpath(QStringLiteral("fteach"))) {
        std::fprintf(stderr, "cannot make the picture folders under %s\n", argv[1]);
        return 1;
    }
    const QString fpic = root.filePath(QStringLiteral("fpic"));
    auto save = [&](const QImage &img, const QString &name) {
        const QString path = fpic + QLatin1Char('/') + name;
        if (!img.save(path, "JPG", 92)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        return true;
    };
    bool ok = save(quelt::drawFlowBackground(), QStringLiteral("backup.jpg"));
    ok = ok && save(quelt::drawFlowExit(true), QStringLiteral("exit1.jpg"));
    for (const quelt::FlowPicture &pic : quelt::kFlowPictures)
        for (int state = 1; ok && state <= 3; ++state)
            ok = save(quelt::drawFlowTile(pic, state), quelt::flowPictureFile(pic.number, state));
    QFile help(root.filePath(QStringLiteral("fteach/plenvohelp.htm")));
    if (ok && (!help.open(QIODevice::WriteOnly) || help.write(quelt::flowHelpPage()) < 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(help.fileName()));
        ok = false;
    }
    return ok ? 0 : 1;
}
