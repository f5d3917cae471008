#pragma once

// A fresh database on each engine for the marketing windows: company
// "測試公司" with customers, a supplier, their contacts and talks, the
// program folder and the settings in a scratch folder, the desktop's file
// opening recorded and the mail sender left to each test.

#include <QStringList>

#include "support/sessiontest.h"

inline const QString kMarketingComp = QStringLiteral("測試公司");

class MarketingTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A contact person of a party.
    void storeContact(const QString &type, const QString &party, const QString &name, const QString &mail,
                      const QString &kind = QStringLiteral("u"));
    /// A talk with a party.
    void storeTalk(const QString &type, const QString &party, const QString &date, const QString &contact,
                   const QString &kind, const QString &memo);
    void storeCategory(const QString &type, const QString &name, const QString &comp = kMarketingComp);
    /// A setting of the program's key.
    static void setSetting(const QString &name, const QString &value);

    QStringList opened; // files and pages opened with the desktop
};
