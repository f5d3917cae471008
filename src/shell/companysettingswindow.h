#pragma once

// Company settings ("基本設定", program code A01): the companies sharing the
// database, and for the company in view its currencies, parameters and
// letterhead. It is the only place where companies are added, changed and
// deleted. Adding a company writes its row and everything needed to log in
// to it (user "admin", his rights, the parameters, the currency "NT$" and
// the warehouse "總公司") in one transaction; deleting one removes its
// shell rows and leaves its masters and documents.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class CurrencyPage;
class ParameterPage;
class LetterheadPage;

class CompanySettingsWindow final : public RecordWindow {
public:
    explicit CompanySettingsWindow(QWidget *owner = nullptr);

    qdb::Dataset &companies() { return m_companies; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    qui::DBEdit *shortNameEdit() const { return m_shortNameEdit; }
    qui::DBLookupComboBox *accountingCurrencyBox() const { return m_accountingCurrencyBox; }
    QTabWidget *pages() const { return m_pages; }
    CurrencyPage *currencyPage() const { return m_currencyPage; }
    ParameterPage *parameterPage() const { return m_parameterPage; }
    LetterheadPage *letterheadPage() const { return m_letterheadPage; }
    /// True from "新增" until the new company is saved or given up.
    bool adding() const { return m_adding; }

    /// Longest short name typed for a new company.
    static constexpr int ShortNameLength = 12;

    void updateActions() override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    /// Asks "確定要離開嗎?" while a company is edited or added.
    bool confirmLeave() override;

private:
    void openCompanies(const QString &current);
    /// The pages follow the company row in view.
    void companyShown();
    QString shortName() const;
    void setAdding(bool adding);

    qdb::Dataset m_companies;
    bool m_adding = false;
    bool m_leaveConfirmed = false;

    QLabel *m_title;
    StripedGrid *m_list;
    QWidget *m_panel;
    qui::DBEdit *m_shortNameEdit;
    qui::DBEdit *m_volumeEdit;
    QPushButton *m_dateFormatButton;
    qui::DBLookupComboBox *m_accountingCurrencyBox;
    QTabWidget *m_pages;
    CurrencyPage *m_currencyPage;
    ParameterPage *m_parameterPage;
    LetterheadPage *m_letterheadPage;
};
