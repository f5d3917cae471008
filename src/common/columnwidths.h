#pragma once

// The widths, in characters, of the text columns that values read from
// outside files (the web-shop export, order and shipping sheets) go to. The
// database keeps its texts without a width, so a reader checks each value
// here before it writes it; a value too long is refused naming its place,
// and nothing of the file is written.
//
//   const int width = quelt::columnWidth(u"stock_m", u"stock_add1");   // 50
//   if (!quelt::fitsWidth(address, width))
//       return fail(quelt::tooLongMessage(QStringLiteral("第 3 行第 8 欄的地址"), address, width));

#include <QString>
#include <QStringView>

namespace quelt {

/// The width of a text column of `stock_m`, `stock_item`, `custom` or
/// `report1` (50 but where a column is given another); 0, no limit, for a
/// text without a width (`cus_memo`) and for the columns of other tables.
int columnWidth(QStringView table, QStringView column);

/// Whether `value` has at most `width` characters (a width of 0 takes any).
bool fitsWidth(QStringView value, int width);

/// The refusal of a value longer than its column: "<place>「head…(共 N 字)」
/// 超過 50 個字!" with the head of valueHead(), and what follows from it
/// when given ("…超過 50 個字，沒有轉入任何單據!").
QString tooLongMessage(const QString &place, QStringView value, int width, const QString &consequence = {});

} // namespace quelt
