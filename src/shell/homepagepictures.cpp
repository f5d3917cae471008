// Draws the home page's pictures at build time:
//   quelt-homepagepictures <program folder>
// writes fpic/backup.jpg, fpic/dsbKSS.jpg, fpic/exit1.jpg and
// fteach/plenvohelp.htm under it;
//   quelt-homepagepictures --built-in <file.cpp>
// writes the pictures built into the program, the exit picture's normal
// image and the login picture's title, as their pixels in C++ source
// (quelt::builtInExitPicture, quelt::builtInLoginTitle): a start wraps them
// as they lie in the program rather than decoding a file.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "shell/homepagedrawing.h"
#include "shell/logindrawing.h"

namespace {

// One function returning `image` over its pixels kept in the program (a
// read-only image: one that paints on it paints on a copy).
QByteArray pictureFunction(const char *name, const QImage &image)
{
    QByteArray source = "QImage " + QByteArray(name) + "()\n{\n    alignas(4) static const unsigned char bytes[] = {";
    const auto *bits = image.constBits();
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i) {
        source += (i % 16 == 0) ? "\n        " : " ";
        source += QByteArray::number(bits[i]) + ',';
    }
    return source + "\n    };\n    return QImage(bytes, " + QByteArray::number(image.width()) + ", "
           + QByteArray::number(image.height()) + ", " + QByteArray::number(image.bytesPerLine()) + ", QImage::Format("
           + QByteArray::number(int(image.format())) + "));\n}\n";
}

int writeBuiltInPictures(const QString &path)
{
    const QByteArray exitPicture = pictureFunction("builtInExitPicture", quelt::drawFlowExit(false));
    const QByteArray loginTitle = pictureFunction("builtInLoginTitle", quelt::drawLoginTitle());
    const QByteArray source = "// Drawn by quelt-homepagepictures at build time.\n\n"
                              "#include \"shell/homepagedrawing.h\"\n"
                              "#include \"shell/logindrawing.h\"\n\n"
                              "namespace quelt {\n\n"
                              + exitPicture + "\n" + loginTitle + "\n} // namespace quelt\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool builtIn = argc == 3 && qstrcmp(argv[1], "--built-in") == 0;
    if (argc != 2 && !builtIn) {
        std::fprintf(stderr, "usage: quelt-homepagepictures <program folder>\n"
                             "       quelt-homepagepictures --built-in <file.cpp>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (builtIn)
        return writeBuiltInPictures(QString::fromLocal8Bit(argv[2]));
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
