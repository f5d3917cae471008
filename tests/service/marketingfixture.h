#pragma once

// A fresh database on each engine for the marketing windows: company
// "測試公司" with customers, a supplier, their contacts and talks, the
// program folder and the settings in a scratch folder, the desktop's file
// opening recorded and the mail sender left to each test.

#include <QStringList>

#include "reports/reportdefinition.h"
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

    /// A report's run without a window: the values of `field`, in row order.
    QStringList run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input, const char *field);
    /// Filter texts by variable; those of "date..." are its dates too.
    static quelt::ReportInput input(std::initializer_list<std::pair<const char *, const char *>> texts);

    QStringList opened; // files and pages opened with the desktop
};
