#pragma once

// Revaluation and devaluation slips ("財產增值異動單" under the Name "forre",
// program code FT04; "財產減值異動單" under "forim", FT05): one window whose
// Name gives the kind. The company's slips of the kind in a list, the
// current one below with the asset's copied values, the accumulation of the
// kind before the slip and the amount. A new slip's save adds the amount to
// the register; only the kind's latest slip of an asset is deleted, taking it
// back. The rules are quelt::assets (assets/assetvaluerules.h), the shared
// slip behaviour AssetSlipWindow; the slip prints through rep/forre.frf,
// whose title opens the designer.

#include "assets/assetslipwindow.h"
#include "assets/assetvaluerules.h"

class AssetValueSlipWindow final : public AssetSlipWindow {
public:
    AssetValueSlipWindow(const quelt::assets::ValueKind &kind, QWidget *owner = nullptr);

    const quelt::assets::ValueKind &kind() const { return *m_kind; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLineEdit *amountEdit() const { return m_amountEdit; }
    /// The accumulation of the kind shown (before the slip).
    QLineEdit *accumulationEdit() const { return m_accumulationEdit; }
    /// The register's values shown: custodian, place, department, state,
    /// acquisition date and cost.
    QStringList copiedValues() const;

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
    void prepareReport() override;

private:
    void showCopies(const QStringList &values, const QString &accumulation);

    const quelt::assets::ValueKind *m_kind;
    QLabel *m_titleLabel;
    QLineEdit *m_copies[6];
    QLineEdit *m_accumulationEdit;
    QLineEdit *m_amountEdit;
};
