#pragma once

// The panel the ledger's editors show for "拷貝設定": "選擇來源公司", a list of
// the other companies, "開始" and a button that hides it again. The window
// connects "開始" to its copy.

#include <QComboBox>
#include <QFrame>
#include <QPushButton>

class CompanyCopyPanel : public QFrame {
public:
    /// Hidden until showFor(); `closeCaption` names the hiding button.
    CompanyCopyPanel(const QString &closeCaption, QWidget *parent);

    QComboBox *companyBox() const { return m_companyBox; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *closeButton() const { return m_closeButton; }

    /// Lists the companies other than the logged-in one and shows the panel.
    void showForOtherCompanies();

private:
    QComboBox *m_companyBox;
    QPushButton *m_startButton;
    QPushButton *m_closeButton;
};
