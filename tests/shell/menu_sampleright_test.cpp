// The delivered rights templates against the menu: one row per program code
// with the Name of the window it opens, in the module groups of the rights
// window, and no table-driven menu rows.

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include "shell/menutable.h"
#include "support/testdb.h"

class SamplerightRows : public ::testing::TestWithParam<qdb::Engine> {};

TEST_P(SamplerightRows, EveryCodeOfTheMenuHasItsTemplate)
{
    qtest::TestDatabase db(GetParam());
    const QSet<QString> groups = {"base", "stock", "act",  "sale",  "order", "pstock2", "pstock1",
                                  "bom",  "serv",  "prod", "check", "fina",  "fort"};
    QMap<QString, QString> formOf; // u_prog -> form_name
    QSet<QString> names;
    for (const QVariantList &r : db.connection().rows(
             QStringLiteral("select u_prog, form_name, mainitem, mainitem2, u_progname, user_no, u_view "
                            "from sampleright"))) {
        const QString code = r.value(0).toString();
        SCOPED_TRACE(code.toStdString());
        EXPECT_FALSE(formOf.contains(code)) << "one row per code";
        formOf.insert(code, r.value(1).toString());
        EXPECT_FALSE(names.contains(r.value(4).toString())) << "program names tell rows apart";
        names.insert(r.value(4).toString());
        EXPECT_EQ(r.value(3).toString(), QString()) << "no table-driven menu rows are delivered";
        EXPECT_EQ(r.value(5).toString(), QString());
        EXPECT_EQ(r.value(6).toString(), QStringLiteral("Y"));
        if (code == QLatin1String("000")) {
            EXPECT_EQ(r.value(1).toString(), QStringLiteral("flowimageF1"));
            continue;
        }
        EXPECT_TRUE(groups.contains(r.value(2).toString())) << r.value(2).toString().toStdString();
    }
    // Every code of a child window or dialog has a row; every child window
    // whose code is not shared has its row by Name.
    for (const quelt::MenuEntry &e : quelt::mainMenuEntries()) {
        if (e.programCode().isEmpty())
            continue;
        SCOPED_TRACE(e.item);
        ASSERT_TRUE(formOf.contains(e.programCode()));
        if (e.rule == quelt::MenuRule::Child) {
            // acctlist4 opens under F07 and, from the statistics menu, under F06.
            const QString shared = QStringLiteral("stocklist4_1 stocklist9_2 flist12F acctlist4");
            if (!shared.split(QLatin1Char(' ')).contains(e.formName())) {
                EXPECT_EQ(formOf.value(e.programCode()), e.formName());
            }
        }
    }
    EXPECT_EQ(
        db.connection().scalar(QStringLiteral("select count(*) from sampleright where mainitem2 = 'Main'")).toInt(), 0);
}

QUELT_INSTANTIATE_ENGINES(SamplerightRows);
