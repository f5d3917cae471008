// Every print item of the main menu opens its dialog with the kind's title,
// party row, options and list columns; without the print right it refuses.

#include <gtest/gtest.h>

#include <memory>

#include "common/globals.h"
#include "printing/documentprintdialog.h"
#include "printing/picturedocumentdialog.h"
#include "printfixture.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Options shown: A amounts, P paper, T pre-printed forms, B components,
// D descriptions, F footer, C colour and size.
QString shownOptions(DocumentPrintDialog &d)
{
    // Letters are added in a fixed order, so the result compares directly with the table's
    // strings; with only the paper and colour boxes visible it is "PC". isVisibleTo(&d) judges
    // visibility relative to the dialog, so it works before the dialog is shown.
    QString out;
    auto add = [&](QWidget *w, QChar letter) {
        if (w->isVisibleTo(&d))
            out += letter;
    };
    add(d.amountsBox(), u'A');
    add(d.paperBox(), u'P');
    add(d.preprintedBox(), u'T');
    add(d.componentsBox(), u'B');
    add(d.descriptionsBox(), u'D');
    add(d.footerEdit(), u'F');
    add(d.colourSizeBox(), u'C');
    return out;
}

QString visibleColumns(DocumentOutputDialog &d)
{
    // The titles of the visible grid columns, in column order and joined by commas.
    QStringList titles;
    for (int i = 0; i < d.grid()->gridColumnCount(); ++i)
        if (d.grid()->gridColumn(i).visible)
            titles << d.grid()->gridColumn(i).title;
    return titles.join(u',');
}

} // namespace

class PrintMenuTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The window is built after PrintTest::SetUp, so it finds the session and globals already
        // in place.
        m_form = std::make_unique<MainWindow>();
        m_form->resize(1280, 900);
    }
    void TearDown() override
    {
        // The window is destroyed before the session is torn down.
        m_form.reset();
        PrintTest::TearDown();
    }
    void grant(const QString &code, const QString &print)
    {
        // Deleting first keeps one rights row per program, so calling grant twice for the same
        // code replaces the row instead of adding a second one. Only u_ptint varies with print;
        // u_cost is always 'N'.
        exec(QStringLiteral("delete from acctright where comp = ? and user_no = ? and u_prog = ?"),
             {main_comp, main_user_no, code});
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_delete, "
                            "u_save, u_ptint, u_lock, u_cost) values (?, ?, ?, '', 'Y', 'Y', 'Y', 'Y', ?, 'Y', 'N')"),
             {main_comp, main_user_no, code, print});
    }

    std::unique_ptr<MainWindow> m_form;
};

TEST_P(PrintMenuTest, EachPrintItemOpensItsKind)
{
    const QString all = S("類別,日期,單號,倉庫,登錄人,對象編號,名稱,幣別,總計");
    const QString noStore = S("類別,日期,單號,登錄人,對象編號,名稱,幣別,總計");
    const QString noParty = S("類別,日期,單號,倉庫,登錄人");
    struct Expected {
        const char *kind, *title;
        bool party;
        const char *options;
        QString columns;
    };
    // Keyed by the menu entry's hand-over text; options use the letters of shownOptions.
    const Expected table[] = {
        {"銷貨", "銷貨單", true, "APTBDFC", all},
        {"銷貨退回", "銷退單", true, "APTDFC", all},
        {"進貨", "進貨單", true, "APDFC", all},
        {"進貨退回", "進退單", true, "APDFC", all},
        {"訂購", "訂購單", true, "BDC", noStore},
        {"採購", "採購單", true, "BDC", noStore},
        {"報價", "報價單", true, "BDC", noStore},
        {"詢價", "詢價單", true, "C", noStore},
        {"寄賣", "寄賣單", true, "AFC", all},
        {"託售", "託售單", true, "AFC", all},
        {"歸還", "歸還單", true, "AFC", all},
        {"託售歸還", "託售歸還單", true, "AFC", all},
        {"進料", "代工進料單", true, "", all},
        {"出料", "託工出料單", true, "", all},
        {"組合", "產品組合單", false, "C", noParty},
        {"拆解", "產品拆解單", false, "C", noParty},
        {"轉貨調撥", "轉貨調撥單", false, "PC", noParty},
        {"庫存調整", "庫存調整單", false, "C", noParty},
        {"領料", "生產領料單", false, "", noParty},
        {"入庫", "生產入庫單", false, "C", noParty},
    };
    int opened = 0;
    for (const quelt::MenuEntry &e : quelt::mainMenuEntries()) {
        // Only DocumentPrint entries of the stockrep form are checked; an entry whose kind is
        // missing from the table fails the ASSERT below.
        if (e.rule != quelt::MenuRule::DocumentPrint || e.formName() != QLatin1String("stockrep"))
            continue;
        SCOPED_TRACE(e.captionText().toStdString());
        const Expected *expected = nullptr;
        for (const Expected &x : table)
            if (S(x.kind) == e.handOverText())
                expected = &x;
        ASSERT_NE(expected, nullptr);
        grant(e.programCode(), QStringLiteral("Y"));
        // A stale number is set so the check that the number-from edit starts empty means
        // something.
        main_stock_no = QStringLiteral("left over");
        bool seen = false;
        // The callback inspects the modal dialog and returns 0 in place of running it.
        script->onModal([&](QDialog &dialog) {
            auto *d = dynamic_cast<DocumentPrintDialog *>(&dialog);
            EXPECT_NE(d, nullptr);
            if (!d)
                return 0;
            seen = true;
            EXPECT_EQ(d->kind(), S(expected->kind));
            EXPECT_EQ(d->titleLabel()->text(), S(expected->title));
            EXPECT_EQ(d->partyFromEdit()->isVisibleTo(d), expected->party);
            EXPECT_EQ(d->partyToButton()->isVisibleTo(d), expected->party);
            EXPECT_EQ(shownOptions(*d), QString::fromUtf8(expected->options));
            EXPECT_EQ(visibleColumns(*d), expected->columns);
            EXPECT_TRUE(d->numberFromEdit()->text().isEmpty());
            return 0;
        });
        quelt::runMenuEntry(*m_form, e);
        EXPECT_TRUE(seen);
        ++opened;

        // With the print right revoked, the same entry must show the refusal message and open no
        // modal dialog; the script is cleared first so lastText and modalCount reflect only this
        // run.
        grant(e.programCode(), QStringLiteral("N"));
        script->clear();
        quelt::runMenuEntry(*m_form, e);
        EXPECT_EQ(script->lastText(), S("沒有權限!"));
        EXPECT_EQ(script->modalCount(), 0);
    }
    // One opening per print entry; 20 matches the table's rows.
    EXPECT_EQ(opened, 20);
}

TEST_P(PrintMenuTest, PictureItemsOpenTheirKind)
{
    int opened = 0;
    for (const quelt::MenuEntry &e : quelt::mainMenuEntries()) {
        // Every picrep entry is checked whatever its rule. Each must hide the mail button, show
        // the same fixed column list and take its title from titleOf for its kind.
        if (e.formName() != QLatin1String("picrep"))
            continue;
        SCOPED_TRACE(e.captionText().toStdString());
        grant(e.programCode(), QStringLiteral("Y"));
        QString title;
        QString columns;
        script->onModal([&](QDialog &dialog) {
            auto *d = dynamic_cast<PictureDocumentDialog *>(&dialog);
            EXPECT_NE(d, nullptr);
            if (d) {
                title = d->titleLabel()->text();
                columns = visibleColumns(*d);
                EXPECT_FALSE(d->mailButton()->isVisibleTo(d));
            }
            return 0;
        });
        quelt::runMenuEntry(*m_form, e);
        EXPECT_EQ(title, PictureDocumentDialog::titleOf(e.handOverText()));
        EXPECT_EQ(columns,
                  S("類別,日期,單號,登錄人,對象編號,名稱,幣別,匯率,小計,折讓,稅金,加扣款,總計,發票號碼,覆核人"));
        ++opened;
    }
    EXPECT_EQ(opened, 4);
}

QUELT_INSTANTIATE_ENGINES(PrintMenuTest);
