/*
 * A parameterised suite that runs every test once per engine from testEngines() for one document
 * editor form. SetUp resets globals, fixes the clock at 2024-05-17 09:00, creates a test database
 * and connects to it. It then logs in and seeds company, warehouse, product A001, customer C001
 * and supplier S001. The SQL helpers take statements written against stock_m and stock_item and
 * rewrite them onto the kind's own tables. openEditor builds the window through the registry, and
 * the tests drive it with toolbar buttons while qui::MessageScript answers its questions.
 */
#include "support/editorsuite.h"

#include "support/builders.h"
#include "support/sessiontest.h"
#include "support/login.h"
#include "support/typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLayout>
#include <QMap>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documenteditorwindow.h"
#include "lookups/documentsearchdialog.h"
#include "platform/sys/clock.h"
#include "platform/ui/dbgrid.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/recordtoolbar.h"
#include "shell/windowregistry.h"

#include <QtTest/QTest>

#include <functional>
#include <utility>

namespace qtest {

namespace {

// The company and warehouse that the login and every seeded row use.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

// Precondition: the form name must name a kind, because the lookup's result is dereferenced
// without a check.
const quelt::DocKind &kindOf(const std::string &formName)
{
    return *quelt::findDocKindByName(QString::fromStdString(formName));
}

// The cells of a grid layout that hold more than one widget visible on its page.
QStringList crowdedCells(QGridLayout *grid)
{
    // A widget spanning several cells is entered in each one. For example, a widget at (0,0)
    // spanning 1x2 fills (0,0) and (0,1), so a second visible widget at (0,1) crowds that cell.
    // Items that are not widgets, such as spacers and nested layouts, are skipped. Visibility is
    // judged against the layout's parent widget, so a window that was never shown can still be
    // checked.
    QMap<QPair<int, int>, QStringList> cells;
    for (int i = 0; i < grid->count(); ++i) {
        QWidget *w = grid->itemAt(i)->widget();
        if (!w || !w->isVisibleTo(grid->parentWidget()))
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        for (int r = row; r < row + rows; ++r)
            for (int c = column; c < column + columns; ++c)
                cells[{r, c}] << (w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className())
                                                            : w->objectName());
    }
    // Each crowded cell becomes a readable entry such as "(2,3): priceEdit QLabel". Unnamed
    // widgets appear by class name.
    QStringList crowded;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (it.value().size() > 1)
            crowded
                << QStringLiteral("(%1,%2): %3").arg(it.key().first).arg(it.key().second).arg(it.value().join(u' '));
    return crowded;
}

} // namespace

// One case per engine, so each form's tests run on every engine that testEngines() returns.
std::vector<EditorCase> editorCases(const char *formName)
{
    std::vector<EditorCase> out;
    for (qdb::Engine engine : testEngines())
        out.push_back({formName, engine});
    return out;
}

// The name holds the engine alone, so the form name plays no part in telling cases apart.
std::string editorCaseName(const ::testing::TestParamInfo<EditorCase> &info)
{
    return engineName(info.param.engine);
}

// The clock is fixed before any window or number exists. That is why new documents are numbered
// from 2024/05/17, for example R1130517001. A fatal ASSERT here keeps the test body from running.
void EditorSuite::SetUp()
{
    quelt::resetGlobals();
    qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    m_db = std::make_unique<TestDatabase>(GetParam().engine);
    m_dm = std::make_unique<Connections>();
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString())) << m_dm->main.lastError().toStdString();
    script = std::make_unique<qui::MessageScript>();
    // Sets the trade globals to the suite's company and warehouse before any editor reads them.
    logInToTradeGlobals(kComp, kStore);
    // Only NT$ at 1, in place of the builder's default NT$ and US$ pair.
    Company(kComp).currencies({{QStringLiteral("NT$"), 1}}).store(db());
    Warehouse(kStore).store(db(), kComp);
    // A001 lists at 100 and costs 10. storeDocument puts it on a line at quantity 2 and price 50.
    Product(QStringLiteral("A001")).name(QStringLiteral("螺絲")).listPrice(100).cost(10).store(db(), kComp);
    Party::customer(QStringLiteral("C001"))
        .name(QStringLiteral("大同"))
        .fullName(QStringLiteral("大同五金行"))
        .store(db(), kComp);
    Party::supplier(QStringLiteral("S001"))
        .name(QStringLiteral("永豐"))
        .fullName(QStringLiteral("永豐工業"))
        .store(db(), kComp);
}

void EditorSuite::TearDown()
{
    // The script goes first, so no queued answer outlives the test. The connections go before the
    // database they point to. Clock and globals are reset so the next SetUp starts clean.
    script.reset();
    m_dm.reset();
    m_db.reset();
    qsys::clearFixedNow();
    quelt::resetGlobals();
}

qdb::Connection &EditorSuite::db()
{
    // The main connection of m_dm. It is valid only between SetUp and TearDown.
    return m_dm->main;
}

// The statement on the tables of the suite's kind.
static QString onKindTables(const QString &sql, const quelt::DocKind &kind)
{
    // The word boundaries keep longer names intact. For example, stock_memo2 and stock_itembom are
    // not rewritten, because a letter follows "stock_m" and "stock_item" in them. A kind whose
    // tables are stock_m and stock_item gets the statement back unchanged.
    QString out = sql;
    out.replace(QRegularExpression(QStringLiteral("\\bstock_m\\b")), kind.headerTable);
    out.replace(QRegularExpression(QStringLiteral("\\bstock_item\\b")), kind.lineTable);
    return out;
}

void EditorSuite::exec(const QString &sql, const QVariantList &values)
{
    const QString statement = onKindTables(sql, kindOf(GetParam().formName));
    // A fatal ASSERT here returns only from exec, so the calling test keeps running after the
    // failure is recorded.
    ASSERT_TRUE(db().exec(statement, values)) << statement.toStdString() << ": " << db().lastError().toStdString();
}

int EditorSuite::count(const QString &sql, const QVariantList &values)
{
    // The scalar is read as an int, so a null result counts as 0.
    return scalar(sql, values).toInt();
}

QVariant EditorSuite::scalar(const QString &sql, const QVariantList &values)
{
    // The statement runs on the kind's tables without an assertion, so a failed query is not
    // reported here.
    return db().scalar(onKindTables(sql, kindOf(GetParam().formName)), values);
}

std::vector<QVariantList> EditorSuite::rows(const QString &sql, const QVariantList &values)
{
    return db().rows(onKindTables(sql, kindOf(GetParam().formName)), values);
}

QString EditorSuite::word() const
{
    // The kind's word, which the suite uses both as stock_type and as the Document builder's kind.
    return kindOf(GetParam().formName).word;
}

QString EditorSuite::party() const
{
    // S001 goes to kinds whose partyType is "S", and C001 to every other kind, including those
    // without a party.
    return kindOf(GetParam().formName).partyType == QLatin1String("S") ? QStringLiteral("S001")
                                                                       : QStringLiteral("C001");
}

QString EditorSuite::department() const
{
    // Production kinds need a department in stock_part in place of a party. Other kinds get an
    // empty string.
    return kindOf(GetParam().formName).productionDepartment ? QStringLiteral("生產一課") : QString();
}

void EditorSuite::storeDocument(const QString &number, const QString &partyCode, const QString &date,
                                const QString &approver)
{
    // One line of A001, 2 at 50. An empty approver leaves stock_lock empty, so the document counts
    // as not approved. A failed write fails the test inside the builder, so the bool from store()
    // is not checked.
    Document(word(), number)
        .date(date)
        .party(partyCode)
        .set(QStringLiteral("stock_part"), department())
        .set(QStringLiteral("stock_lock"), approver)
        .line(QStringLiteral("A001"), 2, 50)
        .store(db(), kComp);
}

void EditorSuite::storeTwoLineDocument(double firstQuantity)
{
    // A002 lists at 10. The document then holds A001 at firstQuantity x 50 and A002 at 1 x 10.
    Product(QStringLiteral("A002")).name(QStringLiteral("螺帽")).listPrice(10).store(db(), kComp);
    Document(word(), QStringLiteral("R1130501001"))
        .date(QStringLiteral("2024/05/01"))
        .party(party())
        .set(QStringLiteral("stock_part"), department())
        .line(QStringLiteral("A001"), firstQuantity, 50)
        .line(QStringLiteral("A002"), 1, 10)
        .store(db(), kComp);
}

void EditorSuite::storeTwoLineDocumentAndBill()
{
    storeTwoLineDocument(3);
    // A bill stating that one A001 takes 2 of A002. With the first line's quantity of 3, loading
    // the components gives 6.
    exec(QStringLiteral(
             "insert into item_bom (comp, item_no, item_ano, item_name, item_q) values (?, 'A001', 'A002', '螺帽', 2)"),
         {kComp});
}

std::unique_ptr<DocumentEditorWindow> EditorSuite::openEditor()
{
    // The kind's word is in main_stock_type before the registry creates the window.
    main_stock_type = word();
    QWidget *made = quelt::WindowRegistry::instance().create(QString::fromStdString(GetParam().formName), nullptr);
    auto *editor = dynamic_cast<DocumentEditorWindow *>(made);
    // A widget of another type is deleted and null is returned, so tests must check the pointer
    // before using it. The caller owns the window.
    if (!editor)
        delete made;
    return std::unique_ptr<DocumentEditorWindow>(editor);
}

// ---------------------------------------------------------------- the suite

TEST_P(EditorSuite, OpensTheLatestTheHandedOverOrANewDocument)
{
    // With no document of the kind stored, the editor starts in Add mode with a number taken from
    // the fixed date.
    auto fresh = openEditor();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->mode(), DocumentEditorWindow::Mode::Add);
    EXPECT_EQ(fresh->header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("R1130517001"));
    EXPECT_EQ(fresh->header().fieldByName(QStringLiteral("stock_type")).asString(), word());
    EXPECT_TRUE(fresh->toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(fresh->toolbar()->addButton()->isEnabled());

    // The latest is chosen by number, so R1130501002 opens in Save mode with its single line.
    storeDocument(QStringLiteral("R1130501001"), party());
    storeDocument(QStringLiteral("R1130501002"), party());
    auto latest = openEditor();
    EXPECT_EQ(latest->mode(), DocumentEditorWindow::Mode::Save);
    EXPECT_EQ(latest->session().number(), QStringLiteral("R1130501002"));
    EXPECT_EQ(latest->lines().recordCount(), 1);

    // A handed-over number opens that document and is then emptied, so a later window does not
    // open it again.
    main_stock_no = QStringLiteral("R1130501001");
    auto handed = openEditor();
    EXPECT_EQ(handed->session().number(), QStringLiteral("R1130501001"));
    EXPECT_TRUE(main_stock_no.isEmpty());
    // A number the kind does not have: the latest, the hand-over emptied all the same.
    main_stock_no = QStringLiteral("R1130501009");
    auto unknown = openEditor();
    EXPECT_EQ(unknown->session().number(), QStringLiteral("R1130501002"));
    EXPECT_TRUE(main_stock_no.isEmpty());
}

TEST_P(EditorSuite, SaveRefusesWithoutPartyThenNumbersAndStores)
{
    auto w = openEditor();
    ASSERT_NE(w, nullptr);
    // Three paths follow. Production kinds first refuse for lack of a department, trade kinds
    // refuse for lack of a party, and any other kind saves on the first click. Each refusal writes
    // nothing.
    if (w->kind().productionDepartment) { // a department in place of the party
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(script->lastText(), QStringLiteral("生產部門不可以為空!"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
        w->header().fieldByName(QStringLiteral("stock_part")).setValue(QStringLiteral("生產一課"));
    } else if (w->kind().tradeHeader) { // kinds without a party save at once
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(script->lastText(), QStringLiteral("客戶編號不可以為空!"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
        w->header().fieldByName(QStringLiteral("stock_ip")).setText(party());
    }
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Save);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_no = 'R1130517001' and stock_type = ?"),
                    {word()}),
              1);
    EXPECT_TRUE(w->toolbar()->addButton()->isEnabled());
}

TEST_P(EditorSuite, BrowsingStaysInTheSearchSelectionAndApprovalBlocksSaveAndDelete)
{
    // Four documents take their day from the number's eighth character, so R1130503001 is dated
    // 2024/05/03. Those ending 2001 and 5001 are approved.
    for (const char *n : {"R1130502001", "R1130503001", "R1130504001", "R1130505001"}) {
        const QString number = QString::fromUtf8(n);
        const bool approved = number.endsWith(QStringLiteral("2001")) || number.endsWith(QStringLiteral("5001"));
        storeDocument(number, party(), QStringLiteral("2024/05/0") + number.mid(7, 1),
                      approved ? QStringLiteral("主管") : QString());
    }
    auto w = openEditor();
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130505001")); // the latest
    const QString kind = word();
    // The unapproved filter leaves R1130503001 and R1130504001. Record 1 is R1130503001.
    script->onModal([kind](QDialog &d) {
        auto &search = dynamic_cast<DocumentSearchDialog &>(d);
        EXPECT_EQ(search.kind(), kind);
        search.approvalBox()->setCurrentText(QStringLiteral("未覆核"));
        EXPECT_EQ(search.documents().recordCount(), 2);
        search.documents().setRecNo(1);
        search.pickCurrent();
        return 0;
    });
    w->searchDocuments();
    ASSERT_TRUE(w->browseFilter().has_value());
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130503001"));
    // Previous stays put because R1130502001 is approved and falls outside the selection. Next
    // moves on to R1130504001, and a second next stays there.
    const std::pair<bool, const char *> walk[] = {{false, "R1130503001"}, // R1130502001 is approved: outside
                                                  {true, "R1130504001"},
                                                  {true, "R1130504001"}}; // the end of the selection
    for (const auto &[forward, shown] : walk) {
        (forward ? w->toolbar()->nextButton() : w->toolbar()->previousButton())->click();
        EXPECT_EQ(w->session().number(), QString::fromUtf8(shown));
        EXPECT_EQ(w->lines().recordCount(), 1);
    }
    // Left without a pick or a search: the document stays, the filter goes.
    script->onModal([](QDialog &d) {
        dynamic_cast<DocumentSearchDialog &>(d).leaveButton()->click();
        return 0;
    });
    w->searchDocuments();
    EXPECT_FALSE(w->browseFilter().has_value());
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130504001"));
    w->toolbar()->previousButton()->click();
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130503001"));

    ASSERT_TRUE(w->toolbar()->approveButton()->isEnabled());
    w->toolbar()->approveButton()->click();
    // Approving writes the logged-in user's name into stock_lock.
    EXPECT_EQ(scalar(QStringLiteral("select stock_lock from stock_m where stock_no = 'R1130503001'")).toString(),
              QStringLiteral("測試員"));
    EXPECT_FALSE(w->toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w->toolbar()->approveButton()->isEnabled());
    EXPECT_TRUE(w->toolbar()->withdrawButton()->isEnabled());
    // An edit of an approved document is neither saved nor deleted.
    w->lines().first();
    w->lines().edit();
    w->lines().fieldByName(QStringLiteral("item_memo")).setText(QStringLiteral("改"));
    w->lines().post();
    EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled());
    w->save();
    w->deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where item_memo = '改'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_no = 'R1130503001'")), 1);
    // Cancel discards the pending line edit before withdraw clears stock_lock.
    w->toolbar()->cancelButton()->click();
    w->toolbar()->withdrawButton()->click();
    EXPECT_TRUE(
        scalar(QStringLiteral("select stock_lock from stock_m where stock_no = 'R1130503001'")).toString().isEmpty());
}

TEST_P(EditorSuite, TypedDatesAndNumbers)
{
    storeDocument(QStringLiteral("R1130501001"), party());
    storeDocument(QStringLiteral("R1130501002"), party());
    auto w = openEditor();
    qdb::Dataset &h = w->header();
    // A stored document keeps its date; a wrong form is told.
    h.edit();
    // A stored document refuses a date change, and an impossible date also fails. The error
    // message is only checked after the second attempt.
    EXPECT_FALSE(h.fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2024/03/02")));
    EXPECT_FALSE(h.fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2024/13/40")));
    EXPECT_EQ(script->lastText(), QStringLiteral("日期格式錯誤"));
    EXPECT_EQ(h.fieldByName(QStringLiteral("stock_date")).asString(), QStringLiteral("2024/05/01"));
    w->cancelEdits();
    // A typed number opens its document once the typing is over, a number
    // of no document the latest.
    const std::pair<const char *, const char *> typedNumbers[] = {{"R1130501001", "R1130501001"},
                                                                  {"NONE", "R1130501002"}};
    for (const auto &[typed, shown] : typedNumbers) {
        SCOPED_TRACE(typed);
        h.edit();
        h.fieldByName(QStringLiteral("stock_no")).setText(QString::fromUtf8(typed));
        // The document opens once the typing is over, so queued events must run before the number
        // is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(w->session().number(), QString::fromUtf8(shown));
        EXPECT_EQ(w->mode(), DocumentEditorWindow::Mode::Save);
    }
    // Another kind's number is no document of this kind.
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no) values (?, '其他', 'R1130509001')"), {kComp});
    h.edit();
    h.fieldByName(QStringLiteral("stock_no")).setText(QStringLiteral("R1130509001"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130501002"));
    // On a new document the date is taken and the number follows it; a
    // typed number is the new document's own.
    w->toolbar()->addButton()->click();
    EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_no")).setText(QStringLiteral("MY-1")));
    EXPECT_EQ(w->session().number(), QStringLiteral("MY-1"));
    EXPECT_TRUE(w->session().isNew());
    // Typing a date renumbers the new document from that date, replacing the typed MY-1 with
    // R1130302001.
    EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2024/03/02")));
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130302001"));
}

TEST_P(EditorSuite, CancelLeaveAndDelete)
{
    storeDocument(QStringLiteral("R1130501001"), party());
    storeDocument(QStringLiteral("R1130501002"), party());
    auto w = openEditor();
    // With nothing changed, confirmLeave returns true without asking anything.
    EXPECT_TRUE(w->confirmLeave()); // nothing changed: no question
    EXPECT_TRUE(script->messages().empty());
    // A new document with a line, cancelled, gives way to the one shown before it.
    w->toolbar()->addButton()->click();
    ASSERT_TRUE(w->session().isNew());
    ASSERT_TRUE(w->lines().append());
    w->lines().fieldByName(QStringLiteral("item_no")).setText(QStringLiteral("A001"));
    w->lines().post();
    EXPECT_TRUE(w->hasUnsavedChanges());
    // Answering No keeps the window. The checks that follow pin down the question's text, caption,
    // icon and default button.
    script->answer(QMessageBox::No);
    EXPECT_FALSE(w->confirmLeave());
    EXPECT_EQ(script->lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("離開確認"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Warning);
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    w->toolbar()->cancelButton()->click();
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130501002"));
    EXPECT_EQ(w->lines().recordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 2);
    EXPECT_FALSE(w->hasUnsavedChanges());
    // A delete asks, removes the document and shows the one before.
    script->answer(QMessageBox::Yes);
    ASSERT_TRUE(w->toolbar()->deleteButton()->isEnabled());
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_no = 'R1130501002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'R1130501002'")), 0);
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130501001"));
}

TEST_P(EditorSuite, LeavingWithUnsavedWorkAsksOnceOnEveryWayOut)
{
    struct Way {
        const char *name;
        std::function<void(DocumentEditorWindow &)> leave;
    };
    const Way ways[] = {
        {"door button", [](DocumentEditorWindow &w) { w.toolbar()->exitButton()->click(); }},
        {"Alt+X", [](DocumentEditorWindow &w) { QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier); }},
        {"close box", [](DocumentEditorWindow &w) { w.close(); }},
    };
    // Each way out is tried with both answers on a fresh window. The window is shown and made
    // active so that Alt+X reaches it.
    for (const Way &way : ways) {
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            SCOPED_TRACE(std::string(way.name) + (answer == QMessageBox::Yes ? " Yes" : " No"));
            QPointer<DocumentEditorWindow> w = openEditor().release();
            w->show();
            QApplication::setActiveWindow(w);
            ASSERT_TRUE(w->lines().append());
            w->lines().fieldByName(QStringLiteral("item_no")).setText(QStringLiteral("A001"));
            w->lines().post();
            script->clear();
            script->answer(answer);
            way.leave(*w);
            // Runs deleteLater, so the QPointer is null once a window has closed on Yes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(script->messages().size(), 1u);
            EXPECT_EQ(script->lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
            EXPECT_EQ(w.isNull(), answer == QMessageBox::Yes);
            // Deletes a window that stayed open on No. On Yes the pointer is already null, and
            // deleting null does nothing.
            delete w.data();
        }
    }
}

TEST_P(EditorSuite, ReloadAsksWhileEditingAndRereadsOtherwise)
{
    storeDocument(QStringLiteral("R1130510001"), party());
    auto w = openEditor();
    w->header().edit();
    w->header().fieldByName(QStringLiteral("stock_memo2")).setValue(QStringLiteral("未存"));
    // Lets the toolbar see the pending header edit, so that reload asks before rereading.
    w->updateActions();
    script->answer(QMessageBox::Yes); // Yes: stay, to save
    w->toolbar()->reloadButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("目前修改中, 要先存檔嗎?!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("操作提示"));
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_memo2")).asString(), QStringLiteral("未存"));

    // A change made outside the window, which only a reread can show.
    exec(QStringLiteral("update stock_m set stock_memo3 = '別人改的' where stock_no = 'R1130510001'"));
    script->answer(QMessageBox::No); // No: read again
    // No drops the unsaved stock_memo2 edit and reads back the stock_memo3 value written outside
    // the window.
    w->toolbar()->reloadButton()->click();
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_memo2")).asString(), QString());
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_memo3")).asString(), QStringLiteral("別人改的"));
    script->clear();
    w->toolbar()->reloadButton()->click(); // nothing edited: no question
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(EditorSuite, ComponentsOfALineAreWrittenApartAndUnsavedOnesAskBeforeTheLineChanges)
{
    storeTwoLineDocumentAndBill();
    auto w = openEditor();
    // The button toggles the component panel. Kinds that always show the panel hide the button, so
    // the panel is checked as visible either way.
    if (!w->kind().tradeHeader)
        GTEST_SKIP() << "no line components";
    if (!w->componentsButton()->isHidden()) { // kinds that always show them hide the button
        w->componentsButton()->click();
        EXPECT_EQ(w->componentsButton()->text(), QStringLiteral("關閉組合"));
    }
    EXPECT_FALSE(w->componentPanel()->isHidden());
    w->lines().first();
    w->loadComponentsButton()->click();
    ASSERT_EQ(w->components().recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->components().fieldByName(QStringLiteral("item_q")).asDouble(), 6); // 3 x 2
    // Loaded but not written: leaving the line asks, and No stays.
    script->answer(QMessageBox::No);
    // Answering No keeps the current line on A001 while its loaded components are still unsaved.
    w->lines().next();
    EXPECT_EQ(script->lastText(), QStringLiteral("零件明細尚未存檔喔!確定要離開嗎?"));
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A001"));
    w->saveComponentsButton()->click();
    // The word boundary in onKindTables leaves stock_itembom as it is, so every kind is checked
    // against that one table. The first component is numbered '01'.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from stock_itembom where stock_no = 'R1130501001' and item_no = 'A001' "
                             "and sn = '01' and stock_type = ?"),
              {word()}),
        1);
    script->clear();
    // A002 has no bill, so its component list is empty.
    w->lines().next(); // written: no question, the list follows the line
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(w->components().recordCount(), 0);
}

// A product typed on a new line, then 載入組合: the bill of what was typed.
// Before the product, 載入組合 and the component column's picker both refuse.
TEST_P(EditorSuite, ComponentsFollowTheProductTypedOnANewLine)
{
    storeTwoLineDocumentAndBill();
    auto w = openEditor();
    if (!w->kind().tradeHeader)
        GTEST_SKIP() << "no line components";
    // The window is shown and sized so that grid cells have geometry for clicks and keys.
    w->resize(1280, 900);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!w->componentsButton()->isHidden())
        w->componentsButton()->click();
    qui::DBGrid *grid = w->lineGrid();
    grid->setFocus();
    clickCell(grid, 1, "item_q");
    // Down on the last of the two lines appends a third, which is empty.
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Down)); // below the last line: a new one
    ASSERT_EQ(w->lines().recordCount(), 3);
    EXPECT_EQ(w->components().recordCount(), 0);
    const std::pair<const char *, std::function<void()>> refusedActions[] = {
        {"載入組合", [&w] { w->loadComponentsButton()->click(); }},
        {"picker", [&w] { w->componentGrid()->onEditButtonClick(0); }},
    };
    // With no product on the line yet, both actions refuse with the same message and load nothing.
    for (const auto &[name, act] : refusedActions) {
        SCOPED_TRACE(name);
        script->clear();
        act();
        EXPECT_EQ(script->lastText(), QStringLiteral("產品編號不可以為空!"));
        EXPECT_EQ(w->components().recordCount(), 0);
    }
    script->clear();
    grid->setFocus();
    // After typing 10 of A001, loading gives A002 at 20, which is 10 x 2 from the bill.
    ASSERT_TRUE(typeIntoCell(grid, 2, "item_no", QStringLiteral("A001"), CellOpening::FirstKey, Qt::Key_Tab));
    ASSERT_TRUE(typeIntoCell(grid, 2, "item_q", QStringLiteral("10"), CellOpening::FirstKey, Qt::Key_Tab));
    w->loadComponentsButton()->click();
    EXPECT_EQ(qtest::valuesOf(w->components(), "item_ano"), QStringList{QStringLiteral("A002")})
        << script->lastText().toStdString();
    EXPECT_EQ(qtest::valuesOf(w->components(), "item_q"), QStringList{QStringLiteral("20")});
    EXPECT_EQ(qtest::valuesOf(w->components(), "item_no"), QStringList{QStringLiteral("A001")});
}

TEST_P(EditorSuite, LineGridKeepsWhatIsTypedWithTabEnterAndClicks)
{
    storeTwoLineDocument(1);
    auto w = openEditor();
    w->resize(1280, 900);
    w->show();
    QApplication::setActiveWindow(w.get());
    qui::DBGrid *grid = w->lineGrid();
    grid->setFocus();
    // setRecNo counts from 1, so quantity(1) is the first line.
    auto quantity = [&w](int line) {
        w->lines().setRecNo(line);
        return w->lines().fieldByName(QStringLiteral("item_q")).asDouble();
    };
    // One line, then the next line's cell at the first click.
    clickCell(grid, 0, "item_q");
    typeKeys(QStringLiteral("30"));
    pressKey(Qt::Key_Tab);
    clickCell(grid, 1, "item_q");
    typeKeys(QStringLiteral("2"));
    pressKey(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(quantity(1), 30);
    EXPECT_DOUBLE_EQ(quantity(2), 2);
    // Enter takes the number typed before it moves on.
    clickCell(grid, 0, "item_q");
    typeKeys(QStringLiteral("100"));
    // Enter commits 100 and moves to the next cell of the same row rather than down a row.
    pressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_GT(grid->currentIndex().column(), gridColumnOf(grid, "item_q")); // and on to the next cell
    EXPECT_DOUBLE_EQ(quantity(1), 100);
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    w->toolbar()->saveButton()->click();
    // Ordered by item_no, the rows are A001 first and then A002.
    const std::vector<QVariantList> stored =
        rows(QStringLiteral("select item_no, item_q from stock_item where stock_no = 'R1130501001' order by item_no"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_DOUBLE_EQ(stored[0].value(1).toDouble(), 100);
    EXPECT_DOUBLE_EQ(stored[1].value(1).toDouble(), 2);
}

// At the main window's least size the editor needs no scrollbars of the
// window area; its own client scrolls under a toolbar that stays in view,
// and no button is cut.
TEST_P(EditorSuite, FitsTheMainWindowWithItsToolbarFixedAboveAScrollingClient)
{
    MainWindow form;
    form.show();
    QCoreApplication::processEvents();
    // Out of the maximised state it opens in, at a client area of 1019 x 679.
    form.setWindowState(Qt::WindowNoState);
    form.resize(1019, 679);
    QCoreApplication::processEvents();
    // The released window is handed to openChild.
    DocumentEditorWindow *w = openEditor().release();
    ASSERT_TRUE(w);
    form.openChild(w);
    QCoreApplication::processEvents();
    QMdiArea *area = form.mdiArea();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    const QRect shown = area->viewport()->rect();
    auto whole = [&](QWidget *widget) {
        const QRect at(widget->mapTo(area->viewport(), QPoint()), widget->size());
        return shown.contains(at);
    };
    // Every visible toolbar button must lie wholly inside the MDI viewport.
    for (QAbstractButton *button : w->toolbar()->findChildren<QAbstractButton *>()) {
        if (button->isVisible()) {
            EXPECT_TRUE(whole(button)) << button->objectName().toStdString();
        }
    }
    // Client buttons must be no narrower than their minimum size hint, so none of them is cut.
    for (QPushButton *button : w->client()->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(w->client())) {
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        }
    }

    const QPoint toolbarAt = w->toolbar()->mapTo(&form, QPoint());
    QScrollBar *scroll = w->clientScroll()->verticalScrollBar();
    // After the client is scrolled to the bottom, the toolbar must keep its place in the form and
    // stay wholly in view.
    scroll->setValue(scroll->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->toolbar()->mapTo(&form, QPoint()), toolbarAt);
    EXPECT_TRUE(whole(w->toolbar()));
}

TEST_P(EditorSuite, NoGridCellHoldsTwoVisibleWidgets)
{
    auto w = openEditor();
    w->resize(1280, 900);
    // Every grid layout of the window is checked at 1280x900 without the window being shown. The
    // trace names the layout's parent widget.
    for (QGridLayout *grid : w->findChildren<QGridLayout *>()) {
        SCOPED_TRACE(grid->parentWidget() ? grid->parentWidget()->objectName().toStdString() : std::string());
        EXPECT_EQ(crowdedCells(grid), QStringList());
    }
}

} // namespace qtest
