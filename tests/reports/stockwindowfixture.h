#pragma once

// The stock reports' windows over documents saved through the document
// session: stock adjustments saved as their editor saves them, and the
// text of the pages a window's print button previews.

#include "reportfixture.h"

#include <initializer_list>
#include <string>

#include "common/dockind.h"
#include "documents/documentsession.h"
#include "platform/report/preview.h"
#include "reports/reportwindow.h"

/// One line of a stock adjustment.
struct Movement {
    const char *item;
    double quantity;
    const char *area = "";
};

class StockWindowTest : public ReportTest {
protected:
    /// A stock adjustment of `date` in `store`, saved as its editor saves it;
    /// its number is added to m_numbers.
    void adjust(const char *date, const char *store, std::initializer_list<Movement> lines)
    {
        quelt::DocumentSession s(db(), *quelt::findDocKind(quelt::kind::stockAdjustment));
        ASSERT_TRUE(s.addNew().ok());
        ASSERT_TRUE(s.typeDate(QString::fromUtf8(date)).ok());
        s.header().fieldByName(QStringLiteral("stock_store")).setValue(QString::fromUtf8(store));
        for (const Movement &l : lines) {
            ASSERT_TRUE(s.lines().append());
            s.lines().fieldByName(QStringLiteral("item_no")).setValue(QString::fromUtf8(l.item));
            s.lines().fieldByName(QStringLiteral("item_q")).setValue(l.quantity);
            s.lines().fieldByName(QStringLiteral("stock_area")).setValue(QString::fromUtf8(l.area));
            ASSERT_TRUE(s.lines().post());
        }
        const quelt::DocumentSession::Saved saved = s.save();
        ASSERT_TRUE(saved.result.ok()) << saved.result.message().toStdString();
        m_numbers << saved.number;
    }

    /// The text of every page the print button previews, a text per line;
    /// the print holds one page.
    std::string preview(ReportWindow &w)
    {
        int pages = 0;
        script->onModal([&pages](QDialog &dialog) {
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        w.print();
        EXPECT_EQ(pages, 1);
        QString text;
        for (const auto &page : w.report().document().pages)
            text += page.text() + u'\n';
        return text.toStdString();
    }

    QStringList m_numbers;
};
