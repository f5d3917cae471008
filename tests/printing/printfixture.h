#pragma once

// A fresh database on each engine for the print dialogs: company "測試公司"
// with its company row and currency NT$, customers and suppliers (some with mail addresses),
// products with pictures, the program folder a scratch folder holding the
// layouts of rep/, the clock fixed on 2024/05/17, message boxes scripted,
// and the printer, the desktop's file opening and the mail program replaced
// by recorders.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/net/mail.h"
#include "support/sessiontest.h"

class PrintTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A stored document with `lines` lines of product A001 or A002
    /// (quantity 2, price 50, amount 100 each).
    void storeDocument(const QString &kind, const QString &number, const QString &date, const QString &party,
                       int lines = 1, const QString &store = QStringLiteral("總倉"));
    /// A file under the program folder.
    QString appFile(const QString &relative) const;

    std::vector<qnet::MailMessage> mails; // composed mails
    QStringList opened;                   // files opened with the desktop
    QString printedPdf;                   // where the printer writes
};

inline const QString kComp = QStringLiteral("測試公司");
