// The floor of start-up: a bare Qt dialog with one label, shown, painted
// once and ended (see bench_startup.cpp).

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "../support/firstpaint.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Quelt")));
    dialog.resize(1024, 700);
    dialog.show();
    const qbench::ExitAfterFirstPaint painted(&dialog);
    return app.exec();
}
