#pragma once

// Asset change slips ("財產異動單", Name "forchange", program code FT02): the
// company's slips in a list, the current one below with the asset's
// custodian, department, state and place before and after. A new slip's save
// moves the register; a stored slip keeps only its memo editable; only the
// latest slip of an asset is deleted, restoring the register. The rules are
// quelt::assets (assets/assetchangerules.h), the shared slip behaviour
// AssetSlipWindow.

#include <QComboBox>

#include "assets/assetslipwindow.h"

class AssetChangeWindow final : public AssetSlipWindow {
public:
    explicit AssetChangeWindow(QWidget *owner = nullptr);

    QLineEdit *custodianEdit() const { return m_custodianEdit; }
    QLineEdit *departmentEdit() const { return m_departmentEdit; }
    QComboBox *stateBox() const { return m_stateBox; }
    QComboBox *placeBox() const { return m_placeBox; }
    /// The before-values shown: custodian, department, state, place.
    QStringList beforeValues() const;

protected:
    quelt::Result openSlips(const QString &text) override;
    quelt::Expected<QString> proposeNumber(const QString &date) override;
    quelt::Expected<quelt::NumberClaim> saveNewSlip(const QString &date, const QString &number, const QString &asset,
                                                    const QString &memo) override;
    quelt::Result saveMemo(const QString &number, const QString &memo) override;
    quelt::Result deleteSlip(const QString &number) override;
    quelt::Result writeApproval(const QString &number, const QString &by, const QString &on) override;
    quelt::Result openPrinted(qdb::Dataset &printed, const QString &number) override;
    std::optional<QString> lookUpSlips() override;
    quelt::Result showAsset(const QString &number) override;
    void showOwnFields(bool fresh) override;
    void lockOwnFields(bool fresh) override;

private:
    QLineEdit *m_before[4];
    QLineEdit *m_custodianEdit;
    QPushButton *m_custodianButton;
    QLineEdit *m_departmentEdit;
    QPushButton *m_departmentButton;
    QComboBox *m_stateBox;
    QComboBox *m_placeBox;
};
