// Every registered window the menu opens under a program code, opened as a
// user whose rights for that code say view only: "存檔" is not offered, and
// whatever keys and buttons he uses, no table changes, and nothing prints;
// opened without the cost right,
// no column or control bound to a cost field shows. Each run, transfer and
// note of its own follows its right. Later windows join by registering their
// Name and appearing in the menu table; a window that needs more than the
// seeded rows to open gets a line in `setUpFor`.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "common/globals.h"
#include "ledger/adjustingentrytransferwindow.h"
#include "ledger/monthlypostingwindow.h"
#include "ledger/vouchertransferwindow.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/ui/messages.h"
#include "receivables/payeereceiptwindow.h"
#include "receivables/statementwindow.h"
#include "reports/consignmentreturnstatisticsreport.h"
#include "reports/reportwindow.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "shell/recordtoolbar.h"
#include "shell/recordwindow.h"
#include "shell/windowregistry.h"
#include "support/login.h"
#include "support/sessiontest.h"
#include "support/typing.h"

namespace {

const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總公司");

// This login's scratch rows and the login record: written by any user.
const QStringList kScratchTables = {QStringLiteral("ptemp"),   QStringLiteral("ptemp1"),  QStringLiteral("report1"),
                                    QStringLiteral("report2"), QStringLiteral("trantmp"), QStringLiteral("userlogin")};

// The menu's child windows that are registered, one entry per Name.
// The grids of a window (they have no meta-object of their own).
std::vector<qui::DBGrid *> gridsOf(QWidget *window)
{
    std::vector<qui::DBGrid *> grids;
    for (QTableView *table : window->findChildren<QTableView *>())
        if (auto *grid = dynamic_cast<qui::DBGrid *>(table))
            grids.push_back(grid);
    return grids;
}

std::vector<quelt::MenuEntry> registeredWindows()
{
    std::vector<quelt::MenuEntry> entries;
    QStringList seen;
    for (const quelt::MenuEntry &e : quelt::mainMenuEntries()) {
        if (e.rule != quelt::MenuRule::Child || e.programCode().isEmpty() || seen.contains(e.formName()))
            continue;
        if (!quelt::WindowRegistry::instance().contains(e.formName()))
            continue;
        seen << e.formName();
        entries.push_back(e);
    }
    return entries;
}

// Shown to the user: the widget and every parent up to the window are
// shown, a page of a tab or stack counting as shown.
bool reachable(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        if (p->isHidden() && !qobject_cast<const QStackedWidget *>(p->parentWidget()))
            return false;
    }
    return true;
}

class RightsGateTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        qtest::logInToTradeGlobals(kComp, kStore);
        main_app_path = qtest::tempDir();
        login_user_no = main_user_no;
        seed();
        script->answerEveryBoxWith(QMessageBox::Yes);
        m_form = std::make_unique<MainWindow>();
        m_form->resize(1280, 900);
        m_form->show();
    }

    void TearDown() override
    {
        closeChildren();
        m_form.reset();
        settle();
        SessionTest::TearDown();
    }

    void seed()
    {
        storeCompany(kComp);
        ASSERT_TRUE(qtest::Warehouse(kStore).store(db(), kComp));
        ASSERT_TRUE(qtest::Warehouse(QStringLiteral("高雄倉")).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                        .name(QStringLiteral("螺絲"))
                        .listPrice(100)
                        .cost(60)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A002"))
                        .name(QStringLiteral("螺帽"))
                        .listPrice(50)
                        .cost(30)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001")).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("S001")).store(db(), kComp));
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨"), QStringLiteral("R1130517001"))
                        .party(QStringLiteral("C001"))
                        .warehouse(kStore)
                        .line(QStringLiteral("A001"), 2, 100)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Document(QStringLiteral("進貨"), QStringLiteral("R1130517001"))
                        .party(QStringLiteral("S001"))
                        .warehouse(kStore)
                        .line(QStringLiteral("A002"), 5, 30)
                        .store(db(), kComp));
        exec(
            QStringLiteral("insert into board (comp, bo_no, bo_date, bo_title) values (?, '01', '2024/05/01', '公告')"),
            {kComp});
        exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q, item_cost) "
                            "values (?, 'A001', 'A002', '螺帽', 2, 30)"),
             {kComp});
    }

    /// The user's rights row for a code: view and the given flags.
    void grant(const QString &code, const QString &writes, const QString &cost)
    {
        exec(QStringLiteral("delete from acctright where comp = ? and user_no = ? and u_prog = ?"),
             {kComp, main_user_no, code});
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_delete, "
                            "u_save, u_ptint, u_lock, u_cost) values (?, ?, ?, '', 'Y', ?, ?, ?, ?, ?, ?)"),
             {kComp, main_user_no, code, writes, writes, writes, writes, writes, cost});
    }

    /// The user's rights row for a code: view, and of the other rights only
    /// `right` (a column such as "u_add"), when `granted`.
    void grantOnly(const QString &code, const QString &right, bool granted)
    {
        grant(code, QStringLiteral("N"), QStringLiteral("N"));
        if (granted)
            exec(QStringLiteral("update acctright set %1 = 'Y' where comp = ? and user_no = ? and u_prog = ?")
                     .arg(right),
                 {kComp, main_user_no, code});
    }

    /// Every table but the scratch ones, each row as text, sorted.
    std::map<QString, QStringList> snapshot()
    {
        const QString tablesSql = GetParam() == qdb::Engine::SQLite
                                      ? QStringLiteral("select name from sqlite_master where type = 'table'")
                                      : QStringLiteral("select table_name from information_schema.tables "
                                                       "where table_schema = current_schema()");
        std::map<QString, QStringList> tables;
        for (const QString &table : column(tablesSql)) {
            if (kScratchTables.contains(table, Qt::CaseInsensitive) || table.startsWith(QLatin1String("sqlite_")))
                continue;
            QStringList rows;
            for (const QVariantList &r : db().rows(QStringLiteral("select * from ") + table)) {
                QStringList values;
                for (const QVariant &v : r)
                    values << v.toString();
                rows << values.join(QLatin1Char('|'));
            }
            rows.sort();
            tables[table] = rows;
        }
        return tables;
    }

    QWidget *open(const quelt::MenuEntry &entry)
    {
        quelt::runMenuEntry(*m_form, entry);
        settle();
        return quelt::WindowRegistry::instance().lastInstance(entry.formName());
    }

    /// Down on the last row of every grid, a digit typed into its cell, the
    /// first data-aware control typed into, Alt+A, Alt+S, Alt+D, then the
    /// window's own write buttons.
    void tryToWrite(QWidget *window)
    {
        for (qui::DBGrid *grid : gridsOf(window)) {
            if (!grid->dataset() || !grid->dataset()->isActive() || !reachable(grid, window))
                continue;
            grid->setFocus();
            grid->dataset()->last();
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_9);
            QTest::keyClick(grid, Qt::Key_Return);
            settle();
        }
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (!qui::fieldLinkOf(control) || !reachable(control, window) || !control->isEnabled())
                continue;
            control->setFocus();
            QTest::keyClicks(control, QStringLiteral("9"));
            m_form->setFocus(); // leaving commits
            settle();
            break;
        }
        for (Qt::Key key : {Qt::Key_A, Qt::Key_S, Qt::Key_D}) {
            if (!window->isVisible())
                return;
            QTest::keyClick(window, key, Qt::AltModifier);
            settle();
        }
        auto *record = dynamic_cast<RecordWindow *>(window);
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!window->isVisible())
                return;
            const QString caption = button->text().remove(QLatin1Char('&'));
            if (record && record->toolbar()->isAncestorOf(button))
                continue;
            if (caption != QStringLiteral("新增") && caption != QStringLiteral("存檔")
                && caption != QStringLiteral("刪除"))
                continue;
            if (button->isEnabled() && reachable(button, window)) {
                button->click();
                settle();
            }
        }
    }

    /// The script forgets what it saw; the next modal dialogs are turned away,
    /// each preview among them counted in `previews`.
    void countPreviewsOfTheNextDialogs(int &previews)
    {
        script->clear();
        for (int i = 0; i < 8; ++i)
            script->onModal([&previews](QDialog &dialog) {
                previews += dynamic_cast<qrep::PreviewWindow *>(&dialog) != nullptr;
                return int(QDialog::Rejected);
            });
    }

    /// Presses the window's enabled "查詢" buttons with every question
    /// answered Yes; a preview or print dialog is counted and turned away.
    int queryEverything(QWidget *window)
    {
        int prints = 0;
        qrep::setPrintDialogHook([&prints](QPrinter &, QWidget *) {
            ++prints;
            return false;
        });
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("查詢"))
                buttons << b;
        for (const QPointer<QAbstractButton> &button : buttons) {
            if (!button || !button->isEnabled() || !reachable(button, window) || !window->isVisible())
                continue;
            countPreviewsOfTheNextDialogs(prints);
            button->click();
            settle();
        }
        script->clear();
        qrep::setPrintDialogHook({});
        return prints;
    }

    /// Reachable enabled buttons captioned "列印".
    static QStringList printButtonsOn(QWidget *window)
    {
        QStringList on;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("列印") && b->isEnabled() && reachable(b, window))
                on << b->objectName();
        return on;
    }

    /// Names of the cost fields a reachable column or control shows.
    QStringList shownCostFields(QWidget *window)
    {
        QStringList shown;
        for (qui::DBGrid *grid : gridsOf(window)) {
            if (!reachable(grid, window))
                continue;
            for (int c = 0; c < grid->gridColumnCount(); ++c)
                if (grid->showsColumn(c) && quelt::Rights::isCostField(grid->gridColumn(c).fieldName))
                    shown << grid->objectName() + QLatin1Char('.') + grid->gridColumn(c).fieldName;
        }
        for (QWidget *control : window->findChildren<QWidget *>()) {
            qui::FieldLink *link = qui::fieldLinkOf(control);
            if (link && quelt::Rights::isCostField(link->fieldName()) && reachable(control, window))
                shown << control->objectName();
        }
        return shown;
    }

    void closeChildren()
    {
        script->answerEveryBoxWith(QMessageBox::Yes); // leave without saving
        for (QMdiSubWindow *sub : m_form->childWindows())
            sub->close();
        settle();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<MainWindow> m_form;
};

TEST_P(RightsGateTest, ViewOnlyWritesNothing)
{
    QStringList names;
    for (const quelt::MenuEntry &entry : registeredWindows())
        names << entry.formName();
    for (const char *name : {"sysset", "storebase", "custype", "expset", "boardset", "itembase", "itembom1", "inv"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;

    for (const quelt::MenuEntry &entry : registeredWindows()) {
        SCOPED_TRACE(entry.formName().toStdString() + " " + entry.programCode().toStdString());
        grant(entry.programCode(), QStringLiteral("N"), QStringLiteral("Y"));
        const std::map<QString, QStringList> before = snapshot();
        QPointer<QWidget> window = open(entry);
        ASSERT_NE(window, nullptr);
        // The datasets refuse what the rights do not grant, so a "存檔" left
        // on writes nothing: its state is looked at, not only the tables.
        auto *record = dynamic_cast<RecordWindow *>(window.data());
        if (record) {
            EXPECT_FALSE(record->toolbar()->saveButton()->isEnabled()) << "存檔 as the window opens";
        }
        tryToWrite(window);
        if (record && window) {
            EXPECT_FALSE(record->toolbar()->saveButton()->isEnabled()) << "存檔 after the keys";
        }
        closeChildren();
        const std::map<QString, QStringList> after = snapshot();
        for (const auto &[table, rows] : before)
            EXPECT_EQ(after.at(table), rows) << table.toStdString();
    }
}

// A user without the print right runs every report and list ("查詢", every
// question answered Yes, "是否要列印?" included): nothing prints, and no
// "列印" of the window is on.
TEST_P(RightsGateTest, NothingPrintsWithoutThePrintRight)
{
    for (const quelt::MenuEntry &entry : registeredWindows()) {
        SCOPED_TRACE(entry.formName().toStdString() + " " + entry.programCode().toStdString());
        grant(entry.programCode(), QStringLiteral("N"), QStringLiteral("Y"));
        QWidget *window = open(entry);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(queryEverything(window), 0);
        if (window->isVisible()) {
            EXPECT_EQ(printButtonsOn(window), QStringList());
        }
        closeChildren();
    }
}

// Each write and print of the voucher transfers, the two statement notes, the
// postings and a report of the frame, opened from the menu by a user whose only right
// besides the view is the one the action needs, or none: the button follows
// the right, and pressing it, its key or its action directly does the work
// only under the right.
TEST_P(RightsGateTest, EachWriteAndPrintFollowsItsRight)
{
    const QString note = QStringLiteral("請於月底前付款");
    int previews = 0;
    auto transferWindow = [](QWidget *w) { return static_cast<VoucherTransferWindow *>(w); };
    auto typeNote = [note](CompanyNoteField *field) { qtest::typeInto(field->edit(), note); };
    auto storedNote = [this](const char *column) {
        return scalar(QStringLiteral("select %1 from company where comp_name = ?").arg(QLatin1String(column)), {kComp})
            .toString();
    };
    const struct {
        const char *name;
        const char *code;
        const char *right;
        std::function<void(QWidget *)> prepare;
        std::function<QAbstractButton *(QWidget *)> button;
        Qt::Key altKey;             // the toolbar key that presses it, or 0
        std::function<bool()> done; // the work was done; none: only the button is told
    } cases[] = {
        {"finc_tranf", "AC08", "u_add", [&](QWidget *w) { transferWindow(w)->loadButton()->click(); },
         [&](QWidget *w) -> QAbstractButton * { return transferWindow(w)->transferButton(); }, Qt::Key(0),
         [this] { return count(QStringLiteral("select count(*) from fincm")) > 0; }},
        {"finc_tranf", "AC08", "u_delete",
         [&](QWidget *w) {
             exec(QStringLiteral("update stock_m set finc_no = 'F240517001' where stock_type = '銷貨'"));
             transferWindow(w)->loadButton()->click();
         },
         [&](QWidget *w) -> QAbstractButton * { return transferWindow(w)->clearButton(); }, Qt::Key(0),
         [this] {
             return scalar(QStringLiteral("select finc_no from stock_m where stock_type = '銷貨'"))
                 .toString()
                 .isEmpty();
         }},
        {"acctlist1", "F01", "u_save", [&](QWidget *w) { typeNote(static_cast<StatementWindow *>(w)->noteField()); },
         [](QWidget *w) -> QAbstractButton * { return static_cast<StatementWindow *>(w)->noteField()->saveButton(); },
         Qt::Key(0), [&] { return storedNote("acct_mono1") == note; }},
        {"clist5F", "CR05", "u_save", [&](QWidget *w) { typeNote(static_cast<PayeeReceiptWindow *>(w)->noteField()); },
         [](QWidget *w) -> QAbstractButton * {
             return static_cast<PayeeReceiptWindow *>(w)->noteField()->saveButton();
         },
         Qt::Key(0), [&] { return storedNote("check_meno") == note; }},
        // "是否要列印?" after the run is answered Yes: asked only under the right.
        {"stocklist", "E01", "u_ptint", [](QWidget *w) { static_cast<ReportWindow *>(w)->queryButton()->click(); },
         [](QWidget *w) -> QAbstractButton * { return static_cast<RecordWindow *>(w)->toolbar()->printButton(); },
         Qt::Key_P, [&previews] { return previews > 0; }},
        // A voucher line of the month the window opens on.
        {"fin_posF", "AC05", "u_save",
         [this](QWidget *) {
             exec(QStringLiteral("delete from fincd where find_no = 'F240517099'"));
             exec(QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_name, "
                                 "find_dec, find_tdec, find_cre, find_tcre) values (?, 'F240517099', 1, "
                                 "'2024/05/17', '2024/05', '1101', '現金', 100, 100, 0, 0)"),
                  {kComp});
         },
         [](QWidget *w) -> QAbstractButton * { return static_cast<MonthlyPostingWindow *>(w)->postButton(); },
         Qt::Key(0), [this] { return count(QStringLiteral("select count(*) from finpos")) > 0; }},
        {"finc_stranF",
         "AC11",
         "u_add",
         [](QWidget *w) { static_cast<AdjustingEntryTransferWindow *>(w)->queryButton()->click(); },
         [](QWidget *w) -> QAbstractButton * {
             return static_cast<AdjustingEntryTransferWindow *>(w)->transferButton();
         },
         Qt::Key(0),
         {}},
        {"stocklist9_2",
         "E13",
         "u_save",
         [](QWidget *) {},
         [](QWidget *w) -> QAbstractButton * {
             return static_cast<ConsignmentReturnStatisticsReport *>(w)->postButton();
         },
         Qt::Key(0),
         {}},
    };
    for (const auto &c : cases) {
        const auto entry = std::find_if(
            quelt::mainMenuEntries().begin(), quelt::mainMenuEntries().end(), [&c](const quelt::MenuEntry &e) {
                return e.formName() == QLatin1String(c.name) && e.rule == quelt::MenuRule::Child;
            });
        ASSERT_NE(entry, quelt::mainMenuEntries().end()) << c.name;
        for (const bool granted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + c.right + (granted ? " granted" : " refused"));
            grantOnly(QString::fromLatin1(c.code), QString::fromLatin1(c.right), granted);
            previews = 0;
            countPreviewsOfTheNextDialogs(previews);
            QWidget *window = open(*entry);
            ASSERT_NE(window, nullptr);
            c.prepare(window);
            settle();
            if (QLatin1String(c.right) == QLatin1String("u_ptint")) {
                const bool asked =
                    std::any_of(script->messages().begin(), script->messages().end(),
                                [](const qui::MessageRecord &m) { return m.text == QStringLiteral("是否要列印?"); });
                EXPECT_EQ(asked, granted);
                EXPECT_EQ(previews > 0, granted);
                previews = 0;
            }
            QAbstractButton *button = c.button(window);
            EXPECT_EQ(button->isEnabled(), granted);
            if (!c.done) {
                closeChildren();
                continue;
            }
            EXPECT_FALSE(c.done());
            button->click();
            if (c.altKey)
                QTest::keyClick(window, c.altKey, Qt::AltModifier);
            Q_EMIT button->clicked(false); // the action itself, past the button's state
            settle();
            EXPECT_EQ(c.done(), granted);
            closeChildren();
        }
    }
}

// The windows whose "存檔" once stayed on whatever the rights, each opened
// from the menu on a stored record by a user whose only right besides the
// view is the save right, or none: "存檔" is off until he types a change,
// which it then offers and writes only under the right. Opened on a company
// with none of their records, a user who may add starts a new one with
// "存檔" on; one who may not sees none and no "存檔".
TEST_P(RightsGateTest, SaveFollowsTheSaveRightAndTheNewRecord)
{
    const QString contact = QStringLiteral("李小姐");
    auto typeAndLeave = [this](QWidget *window, const char *box, const QString &text) {
        auto *edit = window->findChild<qui::DBEdit *>(QLatin1String(box));
        ASSERT_NE(edit, nullptr) << box;
        QApplication::setActiveWindow(m_form.get());
        edit->setFocus();
        qtest::typeInto(edit, text);
        qtest::leave(edit);
    };
    const struct {
        const char *name;
        const char *code;
        std::function<void()> store;         // the stored record the window opens on
        std::function<void(QWidget *)> edit; // what the user types
        std::function<bool()> written;       // the edit is stored
        bool startsNew;                      // a company without records opens on a new one
    } cases[] = {
        {"service_base", "M01",
         [this] {
             exec(QStringLiteral("insert into service_list (comp, item_cat, item_name, item_p, sn) "
                                 "values (?, '檢測', '開機', 100, '01')"),
                  {kComp});
         },
         [this](QWidget *w) {
             QApplication::setActiveWindow(m_form.get());
             auto *grid = w->findChild<qui::DBGrid *>(QStringLiteral("catalogueGrid"));
             ASSERT_NE(grid, nullptr);
             qtest::typeIntoCell(grid, 0, "item_p", QStringLiteral("150"));
         },
         [this] { return scalar(QStringLiteral("select item_p from service_list")).toDouble() == 150; }, false},
        {"service", "M02",
         [this] {
             exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date, ser_ip, ser_name, ser_invtype, "
                                 "ser_rate, ser_cash, ser_cash1, ser_store, ser_itemno, ser_itemname) values "
                                 "(?, 'R1130517001', '2024/05/17', 'C001', '客戶', '免稅', 0.05, 'NT$', 1, ?, "
                                 "'A001', '螺絲')"),
                  {kComp, kStore});
         },
         [&](QWidget *w) { typeAndLeave(w, "contactEdit", contact); },
         [&] { return scalar(QStringLiteral("select ser_att from service_m")).toString() == contact; }, true},
        {"acctlist2_1", "F03",
         [this] {
             exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date, acct_ip, acct_name, "
                                 "acct_cuery, acct_cuery1, acct_cash, acct_money, acct_re) values "
                                 "(?, '應付', 'R1130517001', '2024/05/17', 'S001', '供應商', 'NT$', 1, 150, 150, "
                                 "150)"),
                  {kComp});
             exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, sn, acct_no, "
                                 "acct_date, stock_re, stock_cash, stock_cash1, stock_date, stock_ip, stock_acct, "
                                 "stock_ar) values (?, '進貨', 'R1130517001', '應付', '01', 'R1130517001', "
                                 "'2024/05/17', 150, 'NT$', 1, '2024/05/17', 'S001', 150, 0)"),
                  {kComp});
         },
         [&](QWidget *w) { typeAndLeave(w, "contactEdit", contact); },
         [&] { return scalar(QStringLiteral("select acct_att from acct_m")).toString() == contact; }, true},
    };
    auto menuEntry = [](const char *name) {
        return *std::find_if(quelt::mainMenuEntries().begin(), quelt::mainMenuEntries().end(),
                             [name](const quelt::MenuEntry &e) {
                                 return e.formName() == QLatin1String(name) && e.rule == quelt::MenuRule::Child;
                             });
    };
    for (const auto &c : cases) {
        const quelt::MenuEntry entry = menuEntry(c.name);
        for (const bool granted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (granted ? " may add" : " may not add"));
            grantOnly(QString::fromLatin1(c.code), QStringLiteral("u_add"), granted);
            auto *window = dynamic_cast<RecordWindow *>(open(entry));
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->toolbar()->saveButton()->isEnabled(), granted && c.startsNew);
            closeChildren();
        }
        c.store();
        for (const bool granted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (granted ? " may save" : " may not save"));
            grantOnly(QString::fromLatin1(c.code), QStringLiteral("u_save"), granted);
            script->clear();
            auto *window = dynamic_cast<RecordWindow *>(open(entry));
            ASSERT_NE(window, nullptr);
            QAbstractButton *save = window->toolbar()->saveButton();
            EXPECT_FALSE(save->isEnabled()) << "nothing changed yet";
            c.edit(window);
            settle();
            EXPECT_EQ(save->isEnabled(), granted);
            EXPECT_FALSE(c.written());
            save->click();
            settle();
            EXPECT_EQ(c.written(), granted)
                << (script->messages().empty() ? std::string() : script->lastText().toStdString());
            closeChildren();
        }
    }
}

TEST_P(RightsGateTest, NoCostShownWithoutTheCostRight)
{
    for (const quelt::MenuEntry &entry : registeredWindows()) {
        SCOPED_TRACE(entry.formName().toStdString() + " " + entry.programCode().toStdString());
        grant(entry.programCode(), QStringLiteral("Y"), QStringLiteral("N"));
        QWidget *window = open(entry);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(shownCostFields(window), QStringList());
        closeChildren();
    }
}

QUELT_INSTANTIATE_ENGINES(RightsGateTest);

} // namespace

namespace {

// The window's heading: the label named "title", else its largest text.
QString headingOf(QWidget *window)
{
    QLabel *best = nullptr;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !reachable(label, window) || label->text().contains(QLatin1Char('<')))
            continue;
        if (label->objectName() == QLatin1String("title"))
            return label->text();
        if (!best || label->font().pointSizeF() > best->font().pointSizeF())
            best = label;
    }
    return best && best->font().pointSizeF() >= 14 ? best->text() : QString();
}

} // namespace

// Every window of the menu is named alike on the window bar, in its own
// caption and in the menu table (also where its code is shared).
TEST_P(RightsGateTest, WindowBarCaptionAndHeadingAgree)
{
    QStringList disagree;
    for (const quelt::MenuEntry &entry : registeredWindows()) {
        grant(entry.programCode(), QStringLiteral("Y"), QStringLiteral("Y"));
        QWidget *window = open(entry);
        ASSERT_NE(window, nullptr) << entry.formName().toStdString();
        const QList<QToolButton *> bar = m_form->barButtons();
        const quelt::WindowInfo *info = quelt::findWindowByName(entry.formName());
        const QString caption = window->windowTitle();
        const QString barName = bar.isEmpty() ? QString() : bar.first()->text();
        const QString listed = info ? QString::fromUtf8(info->caption) : QString();
        if (barName != caption || listed != caption)
            disagree
                << QStringLiteral("%1: bar %2, caption %3, menu %4").arg(entry.formName(), barName, caption, listed);
        closeChildren();
    }
    EXPECT_TRUE(disagree.isEmpty()) << disagree.join(QLatin1Char('\n')).toStdString();
}

// Windows whose caption once named another task than their heading.
TEST_P(RightsGateTest, TheCaptionIsTheHeadingWhereTheyOnceDiffered)
{
    for (const char *name : {"finc_tranf", "cash_MF"}) {
        const auto entry =
            std::find_if(quelt::mainMenuEntries().begin(), quelt::mainMenuEntries().end(),
                         [name](const quelt::MenuEntry &e) { return e.formName() == QLatin1String(name); });
        ASSERT_NE(entry, quelt::mainMenuEntries().end());
        grant(entry->programCode(), QStringLiteral("Y"), QStringLiteral("Y"));
        QWidget *window = open(*entry);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(headingOf(window).toStdString(), window->windowTitle().toStdString());
        EXPECT_EQ(m_form->barButtons().first()->text().toStdString(), window->windowTitle().toStdString());
        closeChildren();
    }
}
