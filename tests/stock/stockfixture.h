#pragma once

// The stock editors' fixture: a fresh database on each engine, the company
// "測試公司" logged in at "總倉" with every right, a second warehouse
// "門市", three products (A002 in two colours), the clock on 2024/05/17.

#include <memory>

#include "support/sessiontest.h"

class DocumentEditorWindow;

inline const QString kComp = QStringLiteral("測試公司");
inline const QString kStore = QStringLiteral("總倉");
inline const QString kShop = QStringLiteral("門市");

class StockTest : public qtest::SessionTest {
protected:
    void SetUp() override;

    /// The editor of `formName` opened as the menu opens it, `kind` handed over.
    template <class W>
    std::unique_ptr<W> open(const char *formName, const QString &kind);
    /// Picks these products (rows of the browser's list, 1-based) through "選擇產品".
    void pickProducts(DocumentEditorWindow &w, const std::vector<int> &rows);
    /// Types text into a column of the current line and posts it.
    bool typeLine(DocumentEditorWindow &w, const char *column, const QString &text);
    double onHand(const char *item, const QString &store);
    /// "列印" of the editor: the kind the print dialog was opened on and the
    /// text of the pages its preview renders from the delivered layouts.
    std::pair<QString, QString> printed(DocumentEditorWindow &w);
};

#include "common/globals.h"
#include "shell/windowregistry.h"

template <class W>
std::unique_ptr<W> StockTest::open(const char *formName, const QString &kind)
{
    main_stock_type = kind;
    QWidget *made = quelt::WindowRegistry::instance().create(QString::fromUtf8(formName), nullptr);
    auto *w = dynamic_cast<W *>(made);
    if (!w)
        delete made;
    return std::unique_ptr<W>(w);
}
