#pragma once

// The page "參數設定" of the company settings: the listed parameters of the
// company in view (C001-C006, P007, U001-U004). A value typed for the
// decimals of quantities, prices or amounts gives the row its display mask
// and rounding pattern by the decimals rule and the thousands box; the tax
// rate, cost method and number prefix are copied into `sysset1`. The main
// window reads the parameters at login, so a change counts from the next
// login on.

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "platform/db/dataset.h"
#include "shell/stripedgrid.h"

class CurrencyPage;

class ParameterPage : public QWidget {
public:
    explicit ParameterPage(QWidget *parent = nullptr);

    qdb::Dataset &parameters() { return m_parameters; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QCheckBox *thousandsBox() const { return m_thousands; }  // "是否要千分位"
    QToolButton *saveButton() const { return m_saveButton; } // "存檔"
    QLabel *notice() const { return m_notice; }

    /// The currency page whose masks follow the thousands box on "存檔".
    void setCurrencyPage(CurrencyPage *page) { m_currencyPage = page; }

    /// Shows the listed parameters of `comp` and sets the thousands box from
    /// its C001 row.
    void showCompany(const QString &comp);

    /// Recomputes C001-C003 from their values and the thousands box, writes
    /// every row, then saves the currencies the same way.
    bool save();

private:
    void prepareFields();
    void applyValue(qdb::Dataset &ds);
    bool write();

    qdb::Dataset m_parameters;
    StripedGrid *m_list;
    QCheckBox *m_thousands;
    QToolButton *m_saveButton;
    QLabel *m_notice;
    CurrencyPage *m_currencyPage = nullptr;
};
