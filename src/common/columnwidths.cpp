#include "common/columnwidths.h"

#include "common/valuehead.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace quelt {

namespace {

// A table's text columns hold `width` characters but those named apart.
struct TableWidths {
    QStringView table;
    int width;
    std::initializer_list<std::pair<QStringView, int>> columns;
};

const TableWidths kTables[] = {
    {u"stock_m", 50, {{u"stock_memo1", 255}, {u"stock_memo2", 255}, {u"stock_memo3", 255}}},
    {u"stock_item", 50, {}},
    {u"custom",
     50,
     {{u"comp", 10},
      {u"cus_no", 20},
      {u"cus_att", 120},
      {u"cus_add", 255},
      {u"cus_add1", 255},
      {u"cus_acct", 0},
      {u"cus_memo", 0}}},
    {u"report1", 50, {}},
};

} // namespace

int columnWidth(QStringView table, QStringView column)
{
    const auto named = [](QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (const TableWidths &t : kTables) {
        if (!named(t.table, table))
            continue;
        const auto apart =
            std::find_if(t.columns.begin(), t.columns.end(), [&](const auto &c) { return named(c.first, column); });
        return apart == t.columns.end() ? t.width : apart->second;
    }
    return 0;
}

bool fitsWidth(QStringView value, int width)
{
    // A pair is two units of a QString but one character.
    return width <= 0 || value.size() <= width
           || (value.size() <= 2 * qsizetype(width) && characterCount(value) <= width);
}

QString tooLongMessage(const QString &place, QStringView value, int width, const QString &consequence)
{
    // One arg() for all: a "%3" in the value stays as it is.
    QString message = QStringLiteral("%1「%2」超過 %3 個字").arg(place, valueHead(value), QString::number(width));
    if (!consequence.isEmpty())
        message += QStringLiteral("，") + consequence;
    return message + u'!';
}

} // namespace quelt
