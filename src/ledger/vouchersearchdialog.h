#pragma once

// "finc_recF", "傳票瀏覽": the company's vouchers filtered by date range,
// kind and a keyword in the summary or number, the opening voucher never
// listed. A double click hands back the voucher's number and the filter of
// the search as values; "離開" hands back nothing. A title click sorts.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <optional>

#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

namespace quelt {

/// The conditions of a voucher search as values; an empty value sets none.
struct VoucherFilter {
    QString dateFrom, dateTo; ///< finm_dat bounds "yyyy/mm/dd"
    QString kind;             ///< the stored finm_type
    QString keyword;          ///< found literally in finm_pre or finm_no

    /// Appends " and ..." conditions with bound values.
    void addConditions(QString &sql, QVariantList &values) const;
};

/// The vouchers of `comp` under `filter`, the opening voucher excepted, by date and number.
QString voucherListSql(const VoucherFilter &filter, QVariantList &values, const QString &comp);

} // namespace quelt

struct ChosenVoucher {
    QString number;
    quelt::VoucherFilter filter;
};

class VoucherSearchDialog : public SearchDialog {
public:
    explicit VoucherSearchDialog(QWidget *owner = nullptr);

    /// The voucher double-clicked; nothing after "離開" or on an empty list.
    static std::optional<ChosenVoucher> pick(QWidget *owner);

    /// Lists the vouchers of the filters.
    void search(const QString &keyword) override;
    void choose();

    DateRangeField *dates() const { return m_dates; }
    QComboBox *kindBox() const { return m_kindBox; }
    QLineEdit *keywordBox() const { return m_keywordBox; }
    QLabel *countLabel() const { return m_countLabel; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    qdb::Dataset &vouchers() { return m_vouchers; }
    std::optional<ChosenVoucher> choice() const { return m_choice; }

private:
    quelt::VoucherFilter filter() const;

    DateRangeField *m_dates;
    QComboBox *m_kindBox;
    QLineEdit *m_keywordBox;
    QLabel *m_countLabel;
    StripedGrid *m_list;
    qdb::Dataset m_vouchers;
    std::optional<ChosenVoucher> m_choice;
};
