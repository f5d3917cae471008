#pragma once

// Asset change slips ("財產異動單", Name "forchange", program code FT02): the
// company's slips in a list, the current one below with the asset's
// custodian, department, state and place before and after. A new slip's save
// moves the register; a stored slip keeps only its memo editable; only the
// latest slip of an asset is deleted, restoring the register. The rules are
// quelt::assets (assets/assetchangerules.h).

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class AssetChangeWindow final : public RecordWindow {
public:
    explicit AssetChangeWindow(QWidget *owner = nullptr);

    qdb::Dataset &slips() { return m_slips; }
    qrep::Report &report() { return m_report; }
    QLineEdit *dateEdit() const { return m_dateEdit; }
    QLineEdit *numberEdit() const { return m_numberEdit; }
    QLineEdit *assetEdit() const { return m_assetEdit; }
    QPushButton *assetButton() const { return m_assetButton; }
    QPushButton *slipButton() const { return m_slipButton; }
    QLineEdit *custodianEdit() const { return m_custodianEdit; }
    QLineEdit *departmentEdit() const { return m_departmentEdit; }
    QComboBox *stateBox() const { return m_stateBox; }
    QComboBox *placeBox() const { return m_placeBox; }
    QPlainTextEdit *memoEdit() const { return m_memoEdit; }
    /// The before-values shown: custodian, department, state, place.
    QStringList beforeValues() const;

    void search(const QString &text) override;
    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void print() override;
    void approve() override;
    void withdrawApproval() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;
    bool confirmLeave() override;

    /// A typed asset number: the register's values, or "財產不存在!".
    void takeTypedAsset();
    /// The asset "瀏覽": an asset from the asset lookup.
    void pickAsset();
    /// The slip "瀏覽": the slips of the chosen slip's asset.
    void browseSlips();

private:
    void reopen(const QString &number, const QString &text = QString());
    void showSlip();
    void lockFields();
    QString text(const char *field) const;
    void showAsset(const QString &number, const QString &name, const QStringList &before);
    void writeApproval(const QString &by, const QString &on);

    qdb::Dataset m_slips;
    qdb::Dataset m_printed;
    qrep::Report m_report;
    bool m_fresh = false;
    bool m_edited = false;
    bool m_showing = false;
    QLineEdit *m_dateEdit;
    QLineEdit *m_numberEdit;
    QLineEdit *m_assetEdit;
    QLabel *m_nameLabel;
    QPushButton *m_assetButton;
    QPushButton *m_slipButton;
    QLineEdit *m_before[4];
    QLineEdit *m_custodianEdit;
    QPushButton *m_custodianButton;
    QLineEdit *m_departmentEdit;
    QPushButton *m_departmentButton;
    QComboBox *m_stateBox;
    QComboBox *m_placeBox;
    QLabel *m_stampsLabel;
    QPlainTextEdit *m_memoEdit;
    StripedGrid *m_grid;
};
