// What the voucher editor base gives every kind alike, typed with real key
// events in each kind: a wrong voucher date told "輸入格式錯誤" with today put
// in, and the leave question, asked once a line is begun in the grid and
// not while a record stands untouched.

#include <QApplication>
#include <QtTest/QTest>

#include "ledger/openingentrywindow.h"
#include "ledger/standardentrywindow.h"
#include "ledger/voucherwindow.h"
#include "ledger/yearendclosingwindow.h"
#include "support/dialogscript.h"
#include "support/typing.h"
#include "voucherfixture.h"

#include <functional>
#include <memory>

namespace {

struct EditorKind {
    const char *name;
    std::function<std::unique_ptr<VoucherEditorWindow>()> open;
    /// The typed date of the kind and the header field it fills; none for a kind without one.
    std::function<DateField *(VoucherEditorWindow &)> date;
    const char *dateField;
    const char *accountField;
};

template <typename W>
std::function<DateField *(VoucherEditorWindow &)> dateOf(DateField *(W::*field)() const)
{
    return [field](VoucherEditorWindow &w) { return (dynamic_cast<W &>(w).*field)(); };
}

const std::vector<EditorKind> &editorKinds()
{
    static const std::vector<EditorKind> kinds{
        {"voucher entry", [] { return std::make_unique<VoucherWindow>(); }, dateOf(&VoucherWindow::dateField),
         "finm_dat", "find_acc"},
        {"opening entry", [] { return std::make_unique<OpeningEntryWindow>(); }, dateOf(&OpeningEntryWindow::dateField),
         "finm_dat", "find_acc"},
        {"adjusting entry", [] { return std::make_unique<StandardEntryWindow>(quelt::adjustingEntryKind()); },
         dateOf(&StandardEntryWindow::startField), "sam_from", "sam_acc"},
        {"standard entry",
         [] { return std::make_unique<StandardEntryWindow>(quelt::standardEntryKind()); },
         {},
         nullptr,
         "sam_acc"},
        {"closing", [] { return std::make_unique<YearEndClosingWindow>(); }, {}, nullptr, "find_acc"},
    };
    return kinds;
}

} // namespace

class VoucherEditorsTest : public VoucherTest {};

TEST_P(VoucherEditorsTest, AWrongDateIsToldOneWayAndTodayPutIn)
{
    for (const EditorKind &kind : editorKinds()) {
        if (!kind.date)
            continue;
        SCOPED_TRACE(kind.name);
        script->clear();
        const std::unique_ptr<VoucherEditorWindow> w = kind.open();
        w->show();
        DateField *date = kind.date(*w);
        ASSERT_NE(date, nullptr);
        date->edit()->setFocus();
        date->edit()->selectAll();
        QTest::keyClicks(date->edit(), QStringLiteral("20241399"));
        date->commit();
        EXPECT_EQ(lastText(), QStringLiteral("輸入格式錯誤"));
        EXPECT_EQ(w->header().fieldByName(QString::fromLatin1(kind.dateField)).asString(),
                  QStringLiteral("2024/05/17"));
    }
}

TEST_P(VoucherEditorsTest, TheLeaveQuestionOnceALineIsBegun)
{
    for (const EditorKind &kind : editorKinds()) {
        SCOPED_TRACE(kind.name);
        script->clear();
        const std::unique_ptr<VoucherEditorWindow> w = kind.open();
        // Opened on a record nobody touched: leaving asks nothing.
        EXPECT_FALSE(w->hasUnsavedChanges());
        EXPECT_TRUE(w->confirmLeave());
        EXPECT_TRUE(script->messages().empty());

        qui::DBGrid *grid = qtest::focusGridOf(*w, w->lineGrid());
        QTest::keyClick(grid, Qt::Key_Down); // a new line in the empty grid
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, kind.accountField, QStringLiteral("1101001")));
        EXPECT_EQ(w->lines().fieldByName(QString::fromLatin1(kind.accountField)).asString(), QStringLiteral("1101001"));
        EXPECT_TRUE(w->hasUnsavedChanges());

        script->answer(QMessageBox::No);
        EXPECT_FALSE(w->confirmLeave()); // No keeps the window and the line
        EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
        EXPECT_EQ(w->lines().recordCount(), 1);
        script->answer(QMessageBox::Yes);
        EXPECT_TRUE(w->confirmLeave());
    }
}

QUELT_INSTANTIATE_ENGINES(VoucherEditorsTest);
