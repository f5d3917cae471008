// The floor of start-up: a bare Qt dialog with one label, shown, painted
// once and ended (see bench_startup.cpp).
//   bench_bare_dialog            the label in Latin letters, Qt's own font
//   bench_bare_dialog chinese    a fair floor for a Chinese window: the
//                                program's fonts and a Chinese caption, so
//                                the CJK font is found and loaded too

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

#include "../support/firstpaint.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool chinese = argc > 1 && std::strcmp(argv[1], "chinese") == 0;
    if (chinese) {
        // The families and size of qui::setupApplicationFont, kept here so
        // that this program links Qt alone.
        QFont font = QApplication::font();
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"),
                          QStringLiteral("Noto Sans Mono CJK TC")});
        font.setPointSize(10);
        QApplication::setFont(font);
    }
    QDialog dialog;
    if (chinese)
        dialog.setWindowTitle(QStringLiteral("Quelt 企業經營管理系統"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(chinese ? QStringLiteral("Quelt 企業經營管理系統") : QStringLiteral("Quelt")));
    dialog.resize(1024, 700);
    dialog.show();
    const qbench::ExitAfterFirstPaint painted(&dialog);
    return app.exec();
}
