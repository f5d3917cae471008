#pragma once

// The company "測試公司" logged in with every right, beside "乙公司", the
// program folder in a scratch folder, a small chart of accounts and
// builders of assets, depreciation lines and change slips.

#include <QString>

class QAbstractButton;

#include <functional>

#include "common/result.h"

#include "support/builders.h"
#include "support/sessiontest.h"

inline const QString kComp = QStringLiteral("測試公司");
inline const QString kOtherComp = QStringLiteral("乙公司");

/// A `fortune` row: in use, cost 130000, life 12 years and their figures
/// (residual 10000, 120000 to depreciate over 144 periods at 833).
class Asset : public qtest::RowBuilder<Asset> {
public:
    explicit Asset(const QString &number);
    bool store(qdb::Connection &db, const QString &comp = kComp) const;
};

class AssetTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A depreciation line of `number` on slip `slip`.
    void storeLine(const QString &slip, const QString &number, double amount, double periods,
                   const QString &comp = kComp);
    /// A change slip of `number`.
    void storeChange(const QString &slip, const QString &number, const QString &comp = kComp);
    /// An account of the chart (with its class rows).
    void storeAccount(const QString &code, const QString &name);
    /// A text column of one asset.
    QString assetText(const QString &number, const QString &column);
    double assetNumber(const QString &number, const QString &column);
    /// Each row of a statement, its values joined by ":" (numbers written
    /// alike on both engines: 144, not 144.0).
    QStringList rowTexts(const QString &sql, const QVariantList &values = {});
    /// `mine` on this clerk's connection while another clerk has taken
    /// `theirs` (which must go through) on a connection of its own and not
    /// yet committed; what `mine` answered.
    quelt::Result whileAnotherCommits(const std::function<quelt::Result(qdb::Connection &)> &theirs,
                                      const std::function<quelt::Result()> &mine);
    /// Clicks `button` after another clerk's `theirs` (which must go
    /// through): committed before, or with `whileDeciding` made and not yet
    /// committed as the click decides.
    void clickAfterAnother(QAbstractButton *button, const std::function<quelt::Result(qdb::Connection &)> &theirs,
                           bool whileDeciding);

    QString m_folder;
};
