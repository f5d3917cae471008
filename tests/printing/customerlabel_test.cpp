// The address-label dialog: customers and suppliers on one sheet, on both
// engines.

#include <QFileInfo>

#include "common/globals.h"
#include "master/partybrowser.h"
#include "printing/customerlabeldialog.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "printfixture.h"

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese expectations can be written inline.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class CustomerLabelTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        main_user_computer = QStringLiteral("PC1");
        // Every customer gets a full name equal to its short name, plus an address, a phone and an
        // attention line, so each label has text to print.
        exec(QStringLiteral("update custom set cus_fname = cus_name, cus_add = '台北市', cus_tel1 = '02-2222', "
                            "cus_att = '王先生'"));
        // C003 loses its full name, which lets the print check that a label does not fall back to
        // the short name.
        exec(QStringLiteral("update custom set cus_fname = '' where cus_no = 'C003'"));
    }

    // Picks every listed party of the kind in the browser.
    void pickAll(CustomerLabelDialog &d, int kind)
    {
        d.partyKindBox()->setCurrentIndex(kind);
        // The picker runs modally, and this queued handler acts as the user by searching,
        // selecting all and choosing. The cast assumes the modal dialog is the party browser.
        script->onModal([](QDialog &dialog) {
            auto &browser = static_cast<PartyBrowser &>(dialog);
            browser.show();
            browser.searchButton()->click();
            browser.selectAllButton()->click();
            browser.chooseButton()->click();
            return 0;
        });
        d.pickButton()->click();
    }

    QStringList listed(CustomerLabelDialog &d)
    {
        QStringList out;
        // The list's rows are numbered from 1 to recordCount, and column P01 holds the party
        // number.
        for (int r = 1; r <= d.list().recordCount(); ++r)
            out << d.list().valueAt(r, QStringLiteral("P01")).toString();
        return out;
    }
};

TEST_P(CustomerLabelTest, OneSheetMixesSuppliersAndCustomers)
{
    // This leftover ptemp row belongs to this user and computer; opening the dialog must remove
    // it, as the empty list below shows.
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P01) values (?, ?, ?, 'old')"),
         {kComp, main_user_no, main_user_computer});
    CustomerLabelDialog d;
    EXPECT_EQ(d.formatBox()->currentText(), QStringLiteral("A4(2X8)"));
    EXPECT_EQ(d.partyKindBox()->currentText(), S("客戶"));
    EXPECT_TRUE(listed(d).isEmpty()); // opening empties the list
    // Index 1 of the kind box means suppliers, so the picker leaves main_cus_type at S.
    pickAll(d, 1);
    EXPECT_EQ(main_cus_type, QStringLiteral("S"));
    pickAll(d, 0);
    EXPECT_EQ(main_cus_type, QStringLiteral("C"));
    QStringList parties = listed(d);
    // One supplier and three customers are listed. The supplier, picked first, stays first; the
    // customers' order is not fixed, so they are sorted before comparing.
    ASSERT_EQ(parties.size(), 4);
    EXPECT_EQ(parties.first(), QStringLiteral("S001"));
    parties.removeFirst();
    parties.sort();
    EXPECT_EQ(parties, (QStringList{QStringLiteral("C001"), QStringLiteral("C002"), QStringLiteral("C003")}));
    // Each listed party is also a ptemp row, and it carries the address in P04.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ptemp")).toInt(), 4);
    EXPECT_EQ(scalar(QStringLiteral("select P04 from ptemp where P01 = 'S001'")).toString(), S("台北市"));

    int pages = -1;
    QString text;
    script->onModal([&](QDialog &dialog) {
        pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
        return 0;
    });
    // Printing runs a preview through the modal handler, which only reads its page count.
    d.printButton()->click();
    EXPECT_EQ(pages, 1);
    text = d.report().document().pages.value(0).text();
    EXPECT_TRUE(text.contains(S("永豐")));
    EXPECT_TRUE(text.contains(S("大同")));
    EXPECT_FALSE(text.contains(S("小明"))); // an empty full name stays empty: no short name
}

TEST_P(CustomerLabelTest, EachFormatHasItsLayoutAndAnEmptyListAnEmptySheet)
{
    const struct {
        const char *format, *layout;
        int perSheet;
    } cases[] = {{"A4(2X8)", "clabel_1.frf", 16}, {"A4(2X6)", "clabel_2.frf", 12}, {"A4(2X13)", "clabel_3.frf", 26}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        CustomerLabelDialog d;
        d.formatBox()->setCurrentText(QString::fromUtf8(c.format));
        QList<PickedParty> parties;
        // i runs from 0 to perSheet inclusive, so the list holds one party more than a sheet
        // takes, which forces a second page: 17 parties for the 2X8 format.
        for (int i = 0; i <= c.perSheet; ++i) {
            PickedParty p;
            p.number = QStringLiteral("C%1").arg(i);
            parties << p;
        }
        d.addParties(parties);
        int pages = -1;
        script->onModal([&pages](QDialog &dialog) {
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        d.printButton()->click();
        EXPECT_EQ(pages, 2);
        EXPECT_EQ(QFileInfo(d.report().layoutPath()).fileName(), QString::fromUtf8(c.layout));
        // Deleting removes the current row each time until the list is empty, after which ptemp
        // must be empty as well.
        while (!d.list().isEmpty())
            d.deleteButton()->click();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ptemp")).toInt(), 0);
        script->onModal([&pages](QDialog &dialog) {
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        d.printButton()->click();
        // An empty list may render as no page or as one blank sheet, so either is accepted.
        EXPECT_LE(pages, 1);
        QString designed;
        script->onModal([&designed](QDialog &dialog) {
            designed = QFileInfo(static_cast<qrep::DesignerWindow &>(dialog).path()).fileName();
            return 0;
        });
        // The designer must open the same layout file that the format chose for printing.
        d.openDesigner();
        EXPECT_EQ(designed, QString::fromUtf8(c.layout));
    }
}

// Instantiates the parameterised fixture; gtest does not run TEST_P tests until they are
// instantiated.
QUELT_INSTANTIATE_ENGINES(CustomerLabelTest);
