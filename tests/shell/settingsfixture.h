#pragma once

// The company settings and user accounts windows on a fresh database: the
// delivered company "範例公司" logged in as "admin" with every right, the
// program folder in the test's scratch folder.

#include <QLineEdit>

#include "common/globals.h"
#include "shellfixture.h"
#include "support/typing.h"

using qtest::typeInto;

class SettingsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        main_comp = kComp;
        main_user_no = login_user_no = QStringLiteral("admin");
        main_app_path = m_scratch;
        main_u_add = main_u_save = main_u_delete = main_u_ptint = true;
    }

    int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }
    /// The values of one column, in the order read.
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList list;
        for (const QVariantList &r : db().rows(sql, values))
            list << r.value(0).toString();
        return list;
    }
    QString lastText() const { return script->lastText(); }
    QString lastCaption() const { return script->lastCaption(); }

    inline static const QString kComp = QStringLiteral("範例公司");
};
