// Data-aware controls over a dataset held in memory: what they show, what
// they write, and a refused text putting the old value back.

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "platform/ui/dbcontrols.h"

namespace {

struct Rows {
    qdb::Dataset ds;
    Rows()
    {
        ds.defineField(QStringLiteral("cus_no"), qdb::FieldType::String, 10);
        ds.defineField(QStringLiteral("cus_date"), qdb::FieldType::String, 10);
        ds.defineField(QStringLiteral("cus_ok"), qdb::FieldType::String, 1);
        ds.defineField(QStringLiteral("cus_memo"), qdb::FieldType::String, 200);
        ds.createDataset();
        add("A001", "2026/01/02", "Y");
        add("A002", "", "N");
        ds.first();
    }
    void add(const char *no, const char *date, const char *ok)
    {
        ds.append();
        ds.fieldByName(QStringLiteral("cus_no")).setValue(QString::fromUtf8(no));
        ds.fieldByName(QStringLiteral("cus_date")).setValue(QString::fromUtf8(date));
        ds.fieldByName(QStringLiteral("cus_ok")).setValue(QString::fromUtf8(ok));
        ds.post();
    }
};

void typeInto(QLineEdit &edit, const QString &text)
{
    edit.selectAll();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

void leave(QWidget &w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &out);
}

} // namespace

TEST(DBEdit, FollowsTheRecordAndWritesOnLeaving)
{
    Rows r;
    qui::DBEdit edit;
    edit.setDataField(&r.ds, QStringLiteral("cus_no"));
    EXPECT_EQ(edit.text(), QStringLiteral("A001"));
    r.ds.next();
    EXPECT_EQ(edit.text(), QStringLiteral("A002"));

    typeInto(edit, QStringLiteral("B9"));
    EXPECT_EQ(r.ds.state(), qdb::DatasetState::Edit); // typing starts the edit
    leave(edit);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("B9"));
}

TEST(DBEdit, RefusedTextKeepsTheOldValue)
{
    Rows r;
    r.ds.fieldByName(QStringLiteral("cus_no")).onSetText = [](qdb::Field &, const QString &t) {
        return !t.startsWith(QLatin1Char('X'));
    };
    qui::DBEdit edit;
    edit.setDataField(&r.ds, QStringLiteral("cus_no"));
    typeInto(edit, QStringLiteral("X1"));
    leave(edit);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("A001"));
    EXPECT_EQ(edit.text(), QStringLiteral("A001"));
}

TEST(DBEdit, MaskedDateShowsBlankTextForEmptyValue)
{
    Rows r;
    qui::DBMaskEdit edit(QStringLiteral("!9999/99/00;1;_"));
    edit.setDataField(&r.ds, QStringLiteral("cus_date"));
    EXPECT_EQ(edit.maskedText(), QStringLiteral("2026/01/02"));
    r.ds.next();
    EXPECT_EQ(edit.maskedText(), QStringLiteral("    /  /  "));
}

TEST(DBEdit, UnboundKeepsWhatIsTypedAndPutsItBackWhenRefused)
{
    qui::DBEdit edit;
    edit.setText(QStringLiteral("A1"));
    QStringList taken;
    edit.checkTyped = [](const QString &typed) -> std::optional<QString> {
        if (typed.startsWith(QLatin1Char('X')))
            return std::nullopt;
        return typed.toUpper();
    };
    edit.afterTaken = [&taken](const QString &text) { taken << text; };
    typeInto(edit, QStringLiteral("b2"));
    leave(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("B2")); // the checked text is taken
    typeInto(edit, QStringLiteral("X3"));
    EXPECT_FALSE(edit.commit());
    EXPECT_EQ(edit.text(), QStringLiteral("B2"));  // the text before
    EXPECT_TRUE(edit.enter(QStringLiteral("X4"))); // a choice is not checked
    EXPECT_EQ(edit.text(), QStringLiteral("X4"));
    EXPECT_EQ(taken, (QStringList{QStringLiteral("B2"), QStringLiteral("X4")}));
}

TEST(DBEdit, CheckedTextIsWhatTheFieldReceives)
{
    Rows r;
    qui::DBEdit edit;
    edit.setDataField(&r.ds, QStringLiteral("cus_no"));
    edit.checkTyped = [](const QString &typed) -> std::optional<QString> {
        if (typed.isEmpty())
            return std::nullopt;
        return typed.toUpper();
    };
    typeInto(edit, QStringLiteral("b9"));
    leave(edit);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("B9"));
    typeInto(edit, QString());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&edit, &del);
    leave(edit);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("B9"));
    EXPECT_EQ(edit.text(), QStringLiteral("B9"));
}

TEST(DBCheckBox, ReadsAndWritesYN)
{
    Rows r;
    qui::DBCheckBox box(QStringLiteral("有效"));
    box.setDataField(&r.ds, QStringLiteral("cus_ok"));
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_ok")).asString(), QStringLiteral("N"));
    r.ds.post();
    r.ds.next();
    EXPECT_FALSE(box.isChecked());
}

TEST(DBComboBox, PickFromTheList)
{
    Rows r;
    qui::DBComboBox combo;
    combo.addItems({QStringLiteral("A001"), QStringLiteral("C003")});
    combo.setDataField(&r.ds, QStringLiteral("cus_no"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("A001"));
    combo.setCurrentIndex(1);
    Q_EMIT combo.activated(1);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C003"));
}

TEST(DBMemo, WritesOnLeaving)
{
    Rows r;
    qui::DBMemo memo;
    memo.setDataField(&r.ds, QStringLiteral("cus_memo"));
    memo.setPlainText(QStringLiteral("第一行\n第二行"));
    leave(memo);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_memo")).asString(), QStringLiteral("第一行\n第二行"));
}

// A control and its dataset go in either order. The one left behind never
// reaches into the other: both live on the heap, so the sanitizer build
// (./test.sh --sanitize) reports a use after free if it does.
TEST(FieldLink, ControlMayOutliveOrPrecedeItsDataset)
{
    // The dataset goes first: the control becomes a plain edit.
    auto rows = std::make_unique<Rows>();
    auto orphan = std::make_unique<qui::DBEdit>();
    orphan->setDataField(&rows->ds, QStringLiteral("cus_no"));
    EXPECT_EQ(orphan->text(), QStringLiteral("A001"));
    rows.reset();
    EXPECT_EQ(orphan->link().dataset(), nullptr);
    EXPECT_EQ(orphan->link().field(), nullptr);
    typeInto(*orphan, QStringLiteral("B9"));
    leave(*orphan);
    EXPECT_EQ(orphan->text(), QStringLiteral("B9"));
    orphan->setDataField(nullptr, QString()); // letting go of the dataset that went
    orphan.reset();

    // The control goes first: the dataset's changes reach only the controls left.
    auto live = std::make_unique<Rows>();
    auto gone = std::make_unique<qui::DBEdit>();
    gone->setDataField(&live->ds, QStringLiteral("cus_no"));
    qui::DBEdit stays;
    stays.setDataField(&live->ds, QStringLiteral("cus_no"));
    gone.reset();
    live->ds.next();
    EXPECT_EQ(stays.text(), QStringLiteral("A002"));

    // Bound elsewhere, a control no longer hears its first dataset, which
    // would put the field's value over what is being typed.
    Rows other;
    stays.setDataField(&other.ds, QStringLiteral("cus_no"));
    EXPECT_EQ(stays.text(), QStringLiteral("A001"));
    typeInto(stays, QStringLiteral("C7"));
    live->ds.first();
    EXPECT_EQ(stays.text(), QStringLiteral("C7"));
}

TEST(DBLookupComboBox, ShowsTheListAndWritesTheKey)
{
    Rows r;
    qdb::Dataset stores;
    stores.defineField(QStringLiteral("store_no"), qdb::FieldType::String, 10);
    stores.defineField(QStringLiteral("store_name"), qdb::FieldType::String, 20);
    stores.createDataset();
    for (auto [no, name] : {std::pair("A001", "總公司"), std::pair("C003", "北倉")}) {
        stores.append();
        stores.fieldByName(QStringLiteral("store_no")).setValue(QString::fromUtf8(no));
        stores.fieldByName(QStringLiteral("store_name")).setValue(QString::fromUtf8(name));
        stores.post();
    }
    qui::DBLookupComboBox box;
    box.setDataField(&r.ds, QStringLiteral("cus_no"));
    box.setListSource(&stores, QStringLiteral("store_no"), QStringLiteral("store_name"));
    EXPECT_EQ(box.currentText(), QStringLiteral("總公司")); // A001
    r.ds.next();                                            // A002: not in the list
    EXPECT_EQ(box.currentIndex(), -1);
    box.setCurrentIndex(1);
    Q_EMIT box.activated(1);
    EXPECT_EQ(r.ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C003"));

    // Unbound, the box keeps the key chosen, also over a new reading.
    qui::DBLookupComboBox own;
    own.setListSource(&stores, QStringLiteral("store_no"), QStringLiteral("store_name"));
    EXPECT_EQ(own.currentKey(), QString());
    own.setCurrentIndex(1);
    Q_EMIT own.activated(1);
    EXPECT_EQ(own.currentKey(), QStringLiteral("C003"));
    own.reloadList();
    EXPECT_EQ(own.currentKey(), QStringLiteral("C003"));
    own.setCurrentKey(QStringLiteral("A001"));
    EXPECT_EQ(own.currentText(), QStringLiteral("總公司"));
}

// A dataset bound for a table and held to view-only rights: the controls
// refuse typing and put the value back, and a memo whose edit is refused
// does not reload itself over and over.
TEST(FieldLink, ViewOnlyRightsMakeControlsReadOnly)
{
    Rows r;
    r.ds.setUpdateTable(QStringLiteral("custom"));
    r.ds.setWriteRights(qdb::WriteRights::none());
    qui::DBEdit edit;
    edit.setDataField(&r.ds, QStringLiteral("cus_no"));
    qui::DBMemo memo;
    memo.setDataField(&r.ds, QStringLiteral("cus_memo"));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    memo.setPlainText(QStringLiteral("x")); // as typing would
    EXPECT_EQ(memo.toPlainText(), QString());
    EXPECT_EQ(r.ds.state(), qdb::DatasetState::Browse);

    r.ds.setWriteRights({});
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_FALSE(memo.isReadOnly());
}

TEST(FieldLink, ReadOnlySetByTheWindowStays)
{
    Rows r;
    qui::DBEdit edit;
    edit.setReadOnly(true);
    edit.setDataField(&r.ds, QStringLiteral("cus_no"));
    qui::DBMemo memo;
    memo.setReadOnly(true);
    memo.setDataField(&r.ds, QStringLiteral("cus_memo"));
    r.ds.next();
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    edit.setReadOnly(false);
    EXPECT_FALSE(edit.isReadOnly());
}
