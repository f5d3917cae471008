/*
 * Checks the report expression language from text to value. parseExpression turns a string into an
 * ExprNode tree, or returns null and fills an error message. evaluate walks that tree and asks a
 * Resolver for field values and aggregate results. formatNumber and formatValue render results
 * with picture patterns, and parseTemplate splits text into literal parts and bracketed
 * expressions. The depth cases check that overly nested input is refused while it is parsed, not
 * recursed into.
 */
#include "platform/report/expression.h"

#include <QDate>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// Answers a reference from the hash by its bare name, or by its source, a dot and its name when it
// is qualified, so frDBDataSet1."stock_no" reads key frDBDataSet1.stock_no. A missing key gives an
// invalid QVariant, which the unknown-name case expects to equal an empty string.
struct MapResolver : qrep::Resolver {
    QHash<QString, QVariant> values;
    QVariant reference(const qrep::ExprNode &n) override
    {
        return values.value(n.source.isEmpty() ? n.name : n.source + u'.' + n.name);
    }
    // Every aggregate gives 42 whatever its argument, so Sum(qty) checks only that an aggregate
    // call reaches this hook.
    QVariant aggregate(const qrep::ExprNode &) override { return 42.0; }
};

TEST(ReportFormat, NumberPatterns)
{
    struct Case {
        const char *pattern;
        double value;
        const char *expected;
    };
    // A second section after ';' formats negatives without their own minus, so -12.3 gives
    // (12.30), and a third section handles zero. Quoted text is copied as is. '#' drops a lone
    // leading zero, so 0.5 under #.## gives .5. 2.675 is held in binary just below itself yet must
    // give 2.68. An empty pattern prints the shortest form, so 0.1 + 0.2 prints 0.3.
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 0.5, "1"}, // halves away from zero
        {"#,##0", -2.5, "-3"},
        {"0.00", 2.675, "2.68"},
        {"0.0000", 1.23456789, "1.2346"},
        {"0", 0, "0"},
        {"#.##", 0.5, ".5"},
        {"0.##", 3, "3"},
        {"#,##0.00;(#,##0.00)", -12.3, "(12.30)"},
        {"#,##0;-#,##0;'-'", 0, "-"},
        {"0.00", -0.001, "0.00"}, // no minus on a value that rounds to zero
        {"'NT$'#,##0", 1500, "NT$1,500"},
        {"", 0.1 + 0.2, "0.3"},
        {"", 50000, "50000"},
    };
    for (const Case &c : cases) {
        // std::to_string prints six decimals, which is enough to tell the rows apart in a failure.
        SCOPED_TRACE(c.pattern + std::string(" ") + std::to_string(c.value));
        EXPECT_EQ(qrep::formatNumber(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected);
    }
}

TEST(ReportExpression, Evaluates)
{
    MapResolver r;
    r.values.insert(QStringLiteral("qty"), 3.0);
    r.values.insert(QStringLiteral("price"), 12.5);
    r.values.insert(QStringLiteral("name"), QStringLiteral("螺絲"));
    r.values.insert(QStringLiteral("frDBDataSet1.stock_no"), QStringLiteral("D1130101001"));
    r.values.insert(QStringLiteral("pichead"), QStringLiteral("1"));
    struct Case {
        const char *expr;
        QVariant expected;
    };
    // mod and div are words, and div truncates, so 7 div 2 is 3. A doubled quote inside a string
    // gives one quote. Square brackets group like parentheses. Copy counts its start from 1, so
    // Copy('D1130101001', 2, 3) is 113. TwDate turns 2024/05/01 into 113/05/01 and leaves
    // unparsable text unchanged. Length counts characters, so the two-character name gives 2.
    const Case cases[] = {
        {"qty * price", 37.5},
        {"qty + price * 2", 28.0},
        {"(qty + 1) / 2", 2.0},
        {"10 / 0", 0.0}, // no division fault on an empty total
        {"7 mod 4", 3.0},
        {"7 div 2", 3.0},
        {"'品名:' + name", QStringLiteral("品名:螺絲")},
        {"frDBDataSet1.\"stock_no\"", QStringLiteral("D1130101001")},
        {"Copy(frDBDataSet1.\"stock_no\", 2, 3)", QStringLiteral("113")},
        {"IIF(pichead = '1', 'yes', 'no')", QStringLiteral("yes")},
        {"IIF(qty > 5, 'many', 'few')", QStringLiteral("few")},
        {"FormatFloat('#,##0.00', qty * 1000)", QStringLiteral("3,000.00")},
        {"not (qty = 3) or price >= 12.5", true},
        {"qty <> 3 and true", false},
        {"Sum(qty)", 42.0},
        {"[qty] + [price]", 15.5},
        {"'It''s'", QStringLiteral("It's")},
        {"Length(name)", 2.0},
        {"-qty", -3.0},
        {"unknown = ''", true}, // an unknown name is empty
        {"TwDate('2024/05/01')", QStringLiteral("113/05/01")},
        {"TwDate('not a date')", QStringLiteral("not a date")},
        {"Month('2024/05/01') + Day('2024/05/01')", 6.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        QString error;
        auto node = qrep::parseExpression(QString::fromUtf8(c.expr), &error);
        ASSERT_TRUE(node) << error.toStdString();
        const QVariant v = qrep::evaluate(*node, r);
        // Numbers are compared with EXPECT_DOUBLE_EQ, which allows rounding in the last places;
        // text and booleans are compared as QVariant values.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(v, c.expected);
    }
}

TEST(ReportExpression, RejectsMalformed)
{
    // Each input stops early or leaves something open: a dangling operator, an unclosed bracket or
    // string, a call without its arguments, a dot without a field, or a stray closing bracket.
    for (const char *bad : {"qty +", "(qty", "'open", "Copy(a, ", "a.", "qty )"}) {
        SCOPED_TRACE(bad);
        QString error;
        EXPECT_FALSE(qrep::parseExpression(QString::fromUtf8(bad), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ReportExpression, DeepNestingIsRefusedNotDescended)
{
    // Each of these would take the parser, the evaluation or the clean-up
    // 10,000 calls deep.
    struct Case {
        const char *name;
        QString text;
    };
    // The long sum counts too: 10,000 chained additions build a tree as deep as 10,000 brackets.
    const Case cases[] = {
        {"brackets", QStringLiteral("(").repeated(10000) + QStringLiteral("qty") + QStringLiteral(")").repeated(10000)},
        {"square brackets",
         QStringLiteral("[").repeated(10000) + QStringLiteral("qty") + QStringLiteral("]").repeated(10000)},
        {"unclosed", QStringLiteral("(").repeated(10000)},
        {"calls", QStringLiteral("Abs(").repeated(10000) + QStringLiteral("1") + QStringLiteral(")").repeated(10000)},
        {"not", QStringLiteral("not ").repeated(10000) + QStringLiteral("true")},
        {"signs", QStringLiteral("-").repeated(10000) + QStringLiteral("1")},
        {"long sum", QStringLiteral("1") + QStringLiteral(" + 1").repeated(10000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(qrep::parseExpression(c.text, &error));
        // Only the opening word and one phrase of the message are checked, so the wording around
        // them may change.
        EXPECT_TRUE(error.startsWith(QStringLiteral("運算式"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("過深"))) << error.toStdString();
        qrep::TextTemplate t;
        // The same text inside a template bracket must fail as well, since templates parse their
        // brackets with the same parser.
        EXPECT_FALSE(qrep::parseTemplate(QStringLiteral("合計 [") + c.text + QStringLiteral("]"), &t, &error));
    }

    // Deep but sane expressions still read and evaluate.
    MapResolver r;
    QString error;
    // Ninety brackets and a 401-term sum are both accepted and give 2 and 401, so the depth limit
    // lies above both.
    auto nested = qrep::parseExpression(
        QStringLiteral("(").repeated(90) + QStringLiteral("2") + QStringLiteral(")").repeated(90), &error);
    ASSERT_TRUE(nested) << error.toStdString();
    EXPECT_EQ(qrep::evaluate(*nested, r).toDouble(), 2.0);
    auto sum = qrep::parseExpression(QStringLiteral("1") + QStringLiteral(" + 1").repeated(400), &error);
    ASSERT_TRUE(sum) << error.toStdString();
    EXPECT_EQ(qrep::evaluate(*sum, r).toDouble(), 401.0);
}

TEST(ReportExpression, Templates)
{
    MapResolver r;
    r.values.insert(QStringLiteral("frxDBDataset1.comp_tel"), QStringLiteral("02-1234"));
    r.values.insert(QStringLiteral("frxDBDataset1.comp_fax"), QStringLiteral("02-5678"));
    qrep::TextTemplate t;
    ASSERT_TRUE(
        qrep::parseTemplate(QStringLiteral("TEL:[frxDBDataset1.\"comp_tel\"] / FAX:[frxDBDataset1.\"comp_fax\"]"), &t));
    QString out;
    // Evaluating each expression part, formatting it, and copying each literal part rebuilds the
    // whole line.
    for (const auto &p : t.parts)
        out += p.expr ? qrep::formatValue(qrep::evaluate(*p.expr, r)) : p.literal;
    EXPECT_EQ(out, QStringLiteral("TEL:02-1234 / FAX:02-5678"));

    qrep::TextTemplate nested;
    // Brackets inside a quoted string do not end the expression, so the whole text stays a single
    // expression part.
    ASSERT_TRUE(qrep::parseTemplate(QStringLiteral("[IIF(1 = 1, '[x]', 'y')]"), &nested));
    EXPECT_TRUE(nested.isSingleExpression());
    QString error;
    EXPECT_FALSE(qrep::parseTemplate(QStringLiteral("total [qty"), &nested, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportFormat, Values)
{
    // formatValue chooses how to format by the value. In a date picture mm is the month. A numeric
    // string is converted and formatted as a number. Text that is not a number comes back
    // unchanged. A null QVariant gives an empty string.
    EXPECT_EQ(qrep::formatValue(QDate(2024, 3, 5), QStringLiteral("yyyy/mm/dd")), QStringLiteral("2024/03/05"));
    EXPECT_EQ(qrep::formatValue(QStringLiteral("1234.5"), QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    EXPECT_EQ(qrep::formatValue(QStringLiteral("A01"), QStringLiteral("#,##0.00")), QStringLiteral("A01"));
    EXPECT_EQ(qrep::formatValue(QVariant()), QString());
}

} // namespace
