/*
 * Prepares and clears a session for the print-dialog tests and stores the data they print. SetUp
 * resets the system-tool hooks and both dialogs' run state before SessionTest::SetUp, so nothing
 * from an earlier test carries over. It then fills the session globals and builds a scratch
 * program folder with the source tree's layouts and a picture. It swaps desktop file opening, mail
 * composing and printing for recorders that fill opened, mails and printedPdf. Finally it stores
 * the company, warehouse, parties and products. TearDown removes the same hooks and forgets the
 * dialogs' run state again after the session ends.
 */
#include "printfixture.h"

#include <QDir>
#include <QImage>
#include <QPrinter>

#include "common/globals.h"
#include "printing/documentprintdialog.h"
#include "printing/mailcompose.h"
#include "printing/picturedocumentdialog.h"
#include "platform/report/export.h"
#include "platform/sys/clock.h"
#include "shell/systools.h"
#include "support/printtopdf.h"

void PrintTest::SetUp()
{
    quelt::resetSysToolHooks();
    DocumentPrintDialog::forgetRunState();
    PictureDocumentDialog::forgetRunState();
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_amt_mask = QStringLiteral("#,##0");
    main_qty_mask = QStringLiteral("0");
    main_price_mask = QStringLiteral("#,##0.00");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = main_u_lock = main_u_cost = true;

    // The program folder: the layouts and a picture folder.
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    const QDir rep(QStringLiteral(QUELT_SOURCE_DIR "/rep"));
    for (const QString &file : rep.entryList({QStringLiteral("*.frf")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(rep.filePath(file), app.filePath(QStringLiteral("rep/") + file)));
    ASSERT_TRUE(app.mkpath(QStringLiteral("image")));
    // The picture path is relative and Windows-style, matching the image folder made just above;
    // only A001 points at the 40x30 red a001.png, while A002 has no picture.
    link_pic_path = QStringLiteral(".\\image\\");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(app.filePath(QStringLiteral("image/a001.png"))));

    // The recorder answers true so the calling code sees the open succeed; each requested path is
    // appended to opened.
    quelt::sysToolHooks().openDocument = [this](const QString &path) {
        opened << path;
        return true;
    };
    quelt::setMailComposer([this](const qnet::MailMessage &m) {
        mails.push_back(m);
        return quelt::Result();
    });
    printedPdf = app.filePath(QStringLiteral("printed.pdf"));
    // From here on, printer output is written to printedPdf inside the scratch folder.
    qtest::printToPdf(printedPdf);

    qtest::Company(kComp)
        .title(QStringLiteral("測試股份有限公司"))
        .phone(QStringLiteral("02-1111"))
        .address(QStringLiteral("台北市中山路1號"))
        .currencies({{QStringLiteral("NT$"), 1}})
        .store(db());
    qtest::Warehouse(QStringLiteral("總倉")).store(db(), kComp);
    // C002 lacks a name and C003 lacks a mail address, giving tests parties with missing data.
    const char *parties[][4] = {{"C", "C001", "大同", "c001@example.tw"},
                                {"C", "C002", "", "c002@example.tw"},
                                {"C", "C003", "小明", ""},
                                {"S", "S001", "永豐", "s001@example.tw"}};
    for (const auto &p : parties)
        qtest::Party(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]))
            .name(QString::fromUtf8(p[2]))
            .mail(QString::fromUtf8(p[3]))
            .store(db(), kComp);
    qtest::Product(QStringLiteral("A001"))
        .name(QStringLiteral("螺絲"))
        .picture(QStringLiteral("a001.png"))
        .store(db(), kComp);
    qtest::Product(QStringLiteral("A002")).name(QStringLiteral("螺帽")).picture(QString()).store(db(), kComp);
}

void PrintTest::TearDown()
{
    // The print dialog hook is only cleared here; SetUp never installs it.
    qrep::setPrintDialogHook(nullptr);
    quelt::setMailComposer(nullptr);
    quelt::resetSysToolHooks();
    SessionTest::TearDown();
    DocumentPrintDialog::forgetRunState();
    PictureDocumentDialog::forgetRunState();
}

void PrintTest::storeDocument(const QString &kind, const QString &number, const QString &date, const QString &party,
                              int lines, const QString &store)
{
    qtest::Document document(kind, number);
    document.date(date)
        .party(party, QStringLiteral("名稱") + party)
        .warehouse(store)
        .set(QStringLiteral("stock_save"), QStringLiteral("tester"));
    // Odd lines take A001 and even lines A002, each with quantity 2 and price 50; with lines = 3
    // the names are 螺絲1, 螺帽2, 螺絲3.
    for (int i = 1; i <= lines; ++i)
        document.line(qtest::Line(i % 2 ? QStringLiteral("A001") : QStringLiteral("A002"), 2, 50)
                          .name((i % 2 ? QStringLiteral("螺絲") : QStringLiteral("螺帽")) + QString::number(i)));
    document.store(db(), kComp);
}

QString PrintTest::appFile(const QString &relative) const
{
    return QDir(main_app_path).filePath(relative);
}
