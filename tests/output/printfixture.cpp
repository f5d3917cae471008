/*
 * Test fixture for printing and mailing documents: it resets the system-tool hooks and both print
 * dialogs' remembered state before the session, then builds a program folder in the temp folder
 * with copied .frf layouts and a picture. Opening a document, composing a mail and the print
 * dialog are replaced by hooks that record into the fixture's opened, mails and printedPdf, and
 * the company, a store, four parties and two products are inserted. TearDown removes the hooks and
 * forgets the dialog state again after the session ends; storeDocument writes a header with N
 * lines of 2 × 50.
 */
#include "printfixture.h"

#include <QDir>
#include <QImage>
#include <QPrinter>

#include "common/globals.h"
#include "output/documentprintdialog.h"
#include "output/mailcompose.h"
#include "output/picturedocumentdialog.h"
#include "platform/report/export.h"
#include "platform/sys/clock.h"
#include "shell/systools.h"

void PrintTest::SetUp()
{
    // Reset before SessionTest::SetUp, so hooks or run state left by an earlier test are not seen
    // during setup.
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
    // Every .frf layout is copied into rep; an ASSERT here ends SetUp at the first failed copy.
    for (const QString &file : rep.entryList({QStringLiteral("*.frf")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(rep.filePath(file), app.filePath(QStringLiteral("rep/") + file)));
    ASSERT_TRUE(app.mkpath(QStringLiteral("image")));
    // The picture path is given relative to the program folder; a001.png is created there to match
    // item A001's item_pic.
    link_pic_path = QStringLiteral(".\\image\\");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(app.filePath(QStringLiteral("image/a001.png"))));

    // Opening a document only records the path and reports success, so no outside program starts.
    quelt::sysToolHooks().openDocument = [this](const QString &path) {
        opened << path;
        return true;
    };
    // Each mail is recorded instead of sent; the error-text pointer is left untouched because the
    // hook always succeeds.
    quelt::setMailComposer([this](const qnet::MailMessage &m, QString *) {
        mails.push_back(m);
        return true;
    });
    printedPdf = app.filePath(QStringLiteral("printed.pdf"));
    // The print dialog is accepted with the printer switched to PDF output at printedPdf, so
    // printing produces a file that tests can inspect.
    qrep::setPrintDialogHook([this](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printedPdf);
        return true;
    });

    exec(QStringLiteral("insert into company (comp_name, comp_title, comp_tel, comp_add, comp_cur, comp_K) "
                        "values (?, '測試股份有限公司', '02-1111', '台北市中山路1號', 'NT$', 1)"),
         {kComp});
    exec(QStringLiteral("insert into store (comp, store_no) values (?, '總倉')"), {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_mail) "
                        "values (?, 'C', 'C001', '大同', 'c001@example.tw')"),
         {kComp});
    // C002 has no name and C003 no mail address, and S001 is of type S, giving the cases of a
    // missing name, a missing address and another party type.
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_mail) "
                        "values (?, 'C', 'C002', '', 'c002@example.tw')"),
         {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_mail) "
                        "values (?, 'C', 'C003', '小明', '')"),
         {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_mail) "
                        "values (?, 'S', 'S001', '永豐', 's001@example.tw')"),
         {kComp});
    exec(QStringLiteral("insert into item (comp, item_no, item_name, item_pic) values (?, 'A001', '螺絲', 'a001.png')"),
         {kComp});
    // A002 has no picture, unlike A001.
    exec(QStringLiteral("insert into item (comp, item_no, item_name, item_pic) values (?, 'A002', '螺帽', '')"),
         {kComp});
}

void PrintTest::TearDown()
{
    // The hooks are cleared before the session ends; the dialogs' run state is forgotten after it,
    // so nothing set during teardown carries over.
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
    // Each line is 2 × 50 = 100, so three lines give a sum and total of 300, with tax and freight
    // 0.
    const double total = 100.0 * lines;
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_name, "
                        "stock_store, stock_save, stock_cash, stock_sum, stock_text, stock_option, stock_total) "
                        "values (?, ?, ?, ?, ?, ?, ?, 'tester', 'NT$', ?, 0, 0, ?)"),
         {kComp, kind, number, date, party, QString(QStringLiteral("名稱") + party), store, total, total});
    // Lines are numbered 001 upward; odd lines are A001 and even lines A002, each named with its
    // line number appended.
    for (int i = 1; i <= lines; ++i)
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, stock_ip, "
                            "stock_store, item_no, item_name, item_q, item_p, item_s) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 50, 100)"),
             {kComp, kind, number, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), date, party, store,
              i % 2 ? QStringLiteral("A001") : QStringLiteral("A002"),
              QString((i % 2 ? QStringLiteral("螺絲") : QStringLiteral("螺帽")) + QString::number(i))});
}

QString PrintTest::appFile(const QString &relative) const
{
    // Resolves a path such as "rep/x.frf" inside the temp program folder set up in SetUp.
    return QDir(main_app_path).filePath(relative);
}
