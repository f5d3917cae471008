// Two clerks on one list of a document line (its descriptions, attached
// files or serials), each dialog on a connection of its own: the later
// "存檔" over a list the other clerk saved meanwhile is refused, nothing of
// it is written, and the dialog shows the stored list to type again.

#include "common/globals.h"
#include "lookupfixture.h"
#include "lookups/serialentrydialog.h"
#include "master/attachmentdialog.h"
#include "master/linedescriptiondialog.h"
#include "support/typing.h"

#include <functional>
#include <memory>

namespace {

class ListDialogClerksTest : public LookupTest {
protected:
    /// Types `text` into row `row` (0-based) of the dialog's list with keys.
    static void typeRow(RowListDialog &d, int row, const char *field, const QString &text)
    {
        qui::DBGrid *grid = qtest::focusGridOf(d, d.rowGrid(), QSize(700, 400));
        ASSERT_TRUE(qtest::typeIntoCell(grid, row, field, text, qtest::CellOpening::F2)) << field;
    }
    /// "新增" and a row typed.
    static void addRow(RowListDialog &d, const char *field, const QString &text)
    {
        d.addButton()->click();
        ASSERT_NO_FATAL_FAILURE(typeRow(d, d.rows().recordCount() - 1, field, text));
    }
};

TEST_P(ListDialogClerksTest, ASaveOverAListAnotherClerkSavedMeanwhileIsRefusedAndShowsTheirs)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<RowListDialog>()> open;
        const char *field;  // the column typed
        const char *stored; // "sn:typed" of the list, by sn
    } cases[] = {
        {"line descriptions",
         [] {
             main_stock_type = QStringLiteral("銷貨");
             main_stock_no = QStringLiteral("S001");
             main_item_no = QStringLiteral("A001");
             return std::make_unique<LineDescriptionDialog>();
         },
         "item_spec",
         "select sn || ':' || item_spec from stock_itemspec where comp = ? and stock_type = '銷貨'"
         " and stock_no = 'S001' and item_no = 'A001' order by sn"},
        {"attached files",
         [] {
             main_stock_type = QStringLiteral("訂購");
             main_stock_no = QStringLiteral("O001");
             return std::make_unique<AttachmentDialog>();
         },
         "doc_memo",
         "select sn || ':' || doc_memo from rec_doc where comp = ? and rec_type = '訂購' and act_no = 'O001'"
         " order by sn"},
        {"serials",
         [] {
             return std::make_unique<SerialEntryDialog>(
                 nullptr, SerialEntryRequest{QStringLiteral("P001"), QStringLiteral("進貨"), QStringLiteral("A001"),
                                             QStringLiteral("5"), QStringLiteral("2024/05/10"), kStore});
         },
         "item_sn",
         "select sn || ':' || item_sn from stock_itemsn where comp = ? and stock_type = '進貨'"
         " and stock_no = 'P001' and item_no = 'A001' order by sn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stored = [&] { return column(QString::fromUtf8(c.stored), {kComp}); };
        const bool integerNumbers = QString::fromLatin1(c.field) == QStringLiteral("doc_memo");
        const auto sn = [integerNumbers](int n) {
            return integerNumbers ? QString::number(n) : QStringLiteral("0%1").arg(n);
        };
        {
            // The list as a clerk typed and saved it.
            const std::unique_ptr<RowListDialog> first = c.open();
            for (const char *typed : {"R1", "R2", "R3"})
                ASSERT_NO_FATAL_FAILURE(addRow(*first, c.field, QString::fromLatin1(typed)));
            ASSERT_TRUE(first->save());
        }
        ASSERT_EQ(stored(), (QStringList{sn(1) + ":R1", sn(2) + ":R2", sn(3) + ":R3"}));

        // A on a connection of its own, B on the program's: both show it.
        const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        const std::unique_ptr<RowListDialog> a = c.open();
        a->rows().setConnection(other.get());
        ASSERT_TRUE(a->rows().refreshRows()) << a->rows().lastError().toStdString();
        const std::unique_ptr<RowListDialog> b = c.open();
        ASSERT_EQ(valuesOf(b->rows(), c.field), (QStringList{"R1", "R2", "R3"}));

        // A removes the first row; the rest are numbered again.
        script->clear();
        qtest::focusGridOf(*a, a->rowGrid(), QSize(700, 400));
        qtest::clickCell(a->rowGrid(), 0, c.field);
        a->deleteButton()->click();
        a->saveButton()->click();
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        const QStringList theirs{sn(1) + ":R2", sn(2) + ":R3"};
        ASSERT_EQ(stored(), theirs);

        // B, still showing three rows, changes the third.
        ASSERT_NO_FATAL_FAILURE(typeRow(*b, 2, c.field, QStringLiteral("B3")));
        ASSERT_EQ(valuesOf(b->rows(), c.field), (QStringList{"R1", "R2", "B3"}));
        b->saveButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(valuesOf(b->rows(), c.field), (QStringList{"R2", "R3"}));
        EXPECT_FALSE(b->rows().hasPendingChanges());

        // Typed again on the list shown, it is stored; B's next save too.
        script->clear();
        ASSERT_NO_FATAL_FAILURE(typeRow(*b, 1, c.field, QStringLiteral("B3")));
        b->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), (QStringList{sn(1) + ":R2", sn(2) + ":B3"}));
        ASSERT_NO_FATAL_FAILURE(addRow(*b, c.field, QStringLiteral("B4")));
        b->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), (QStringList{sn(1) + ":R2", sn(2) + ":B3", sn(3) + ":B4"}));
    }
}

QUELT_INSTANTIATE_ENGINES(ListDialogClerksTest);

} // namespace
