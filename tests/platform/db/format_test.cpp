/*
 * Checks qdb::formatFloat against a table of pattern, value and expected text. Each row runs under
 * a trace naming its pattern and value, so a failure shows which row broke.
 */
#include "platform/db/format.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char *pattern;
    double value;
    const char *expected;
};

// Rows cover rounding half away from zero, grouping, optional '#' digits, sections split by ';'
// for negative and zero values, quoted literals and the empty pattern. For example, 0.001 under
// "0.00;;\"-\"" gives the third section's "-".
const FormatCase kCases[] = {
    {"0", 0, "0"},
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"0.00", 2.675, "2.68"}, // half away from zero despite binary 2.67499..
    {"0.00", 1.005, "1.01"},
    {"0.00", -0.004, "0.00"}, // no "-0.00"
    {"#,##0", 1234567.4, "1,234,567"},
    {"#,##0.00", -1234.5, "-1,234.50"},
    {"#,##0.0000", 0.12345, "0.1235"},
    {"#,##0", 999.5, "1,000"},
    {"0.##", 1.5, "1.5"},
    {"0.##", 2, "2"},
    {"#.##", 0.25, ".25"},
    {"#,##0.00;(#,##0.00)", -12.3, "(12.30)"},
    {"#,##0;-#,##0;\"zero\"", 0, "zero"},
    {"0.00;;\"-\"", 0.001, "-"},
    {"\"NT$\"#,##0", 1500, "NT$1,500"},
    {"0%", 15, "15%"},
    {"", 0.1, "0.1"},
    {"", 1234567.0, "1234567"},
    {"", 0, "0"},
    {"0.00", 123456789012.345, "123456789012.35"},
};

TEST(FormatFloat, Patterns)
{
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        EXPECT_EQ(qdb::formatFloat(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected);
    }
}

} // namespace
