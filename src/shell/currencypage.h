#pragma once

// The page "幣別匯率" of the company settings: the currencies of the
// company in view with their rate and decimals. Rows stay in memory until
// the page's "存檔" or a delete; the decimals give each currency its
// rounding pattern and, with the thousands flag of the parameters page, its
// display mask.

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "platform/db/dataset.h"
#include "shell/stripedgrid.h"

class CurrencyPage : public QWidget {
public:
    /// `thousands` is the parameters page's "是否要千分位".
    CurrencyPage(QCheckBox *thousands, QWidget *parent = nullptr);

    qdb::Dataset &currencies() { return m_currencies; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QToolButton *addButton() const { return m_addButton; }       // "新增"
    QToolButton *deleteButton() const { return m_deleteButton; } // "刪除"
    QToolButton *saveButton() const { return m_saveButton; }     // "存檔"
    /// The box "計帳幣別" of the company row goes beside the list.
    void placeAccountingCurrencyBox(QWidget *box);

    /// Shows the currencies of `comp`; pending changes of another company go.
    void showCompany(const QString &comp);
    QString company() const { return m_comp; }

    void addCurrency();
    /// Deletes the current currency and writes the list at once.
    void deleteCurrency();
    /// Stamps every row with the company, gives each its display mask from
    /// its decimals and the thousands flag, and writes the list. False after
    /// its message when the write fails (the changes stay).
    bool save();

    /// The code of the first listed currency, or empty.
    QString firstCode() const;

private:
    void prepareFields();
    void applyDecimals(qdb::Dataset &ds);
    bool write();

    QString m_comp;
    QCheckBox *m_thousands;
    qdb::Dataset m_currencies;
    StripedGrid *m_list;
    QWidget *m_boxArea;
    QToolButton *m_addButton, *m_deleteButton, *m_saveButton;
};
