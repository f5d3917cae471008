/*
 * Supplies the asset windows with what they share: the shell's main connection, today's date from
 * the platform clock as text, and the register's list columns. The column table is a
 * function-local static, so it is built on the first call, and every later call returns a
 * reference to that same vector. Callers may keep the reference but must copy the vector before
 * changing any column.
 */
#include "assets/assetwindowsupport.h"

#include "platform/sys/clock.h"
#include "shell/connections.h"

namespace quelt::assets {

// Every call returns the same connection object, so all asset windows that use it share its
// transactions and its last error.
qdb::Connection &mainDb()
{
    return Connections::instance()->main;
}

// The date comes from qsys::today, not straight from the system clock. Written year first and
// zero-padded, such dates compare correctly as text: "2024/03/05" sorts before "2024/11/01", and
// the depreciation queries compare dates in this form as strings.
QString todayText()
{
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

// Each entry pairs a `fortune` column with its title and a width, in the order the grid shows
// them. `time_odata` sits among the `for_` columns as 剩餘期數.
const std::vector<qui::GridColumn> &registerColumns()
{
    // The widths follow the content: 200 for the memo, 140 for the name and the second place, 50
    // or 60 for counts and periods.
    static const std::vector<qui::GridColumn> columns{{QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
                                                      {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 140},
                                                      {QStringLiteral("for_cat"), QStringLiteral("財產大類"), 80},
                                                      {QStringLiteral("for_add"), QStringLiteral("存放地點"), 80},
                                                      {QStringLiteral("for_add2"), QStringLiteral("所在地點"), 140},
                                                      {QStringLiteral("for_ps"), QStringLiteral("基本單位"), 60},
                                                      {QStringLiteral("for_tal"), QStringLiteral("數量"), 50},
                                                      {QStringLiteral("for_care"), QStringLiteral("保管人"), 70},
                                                      {QStringLiteral("for_dep"), QStringLiteral("保管部門"), 70},
                                                      {QStringLiteral("for_tel"), QStringLiteral("聯絡電話"), 90},
                                                      {QStringLiteral("for_data"), QStringLiteral("建檔日期"), 80},
                                                      {QStringLiteral("for_state"), QStringLiteral("目前狀況"), 70},
                                                      {QStringLiteral("for_sdata"), QStringLiteral("狀況處理日"), 80},
                                                      {QStringLiteral("for_gdata"), QStringLiteral("取得日期"), 80},
                                                      {QStringLiteral("for_get"), QStringLiteral("取得成本"), 80},
                                                      {QStringLiteral("for_save"), QStringLiteral("預留殘值"), 80},
                                                      {QStringLiteral("for_rdata"), QStringLiteral("增值異動日"), 80},
                                                      {QStringLiteral("for_re"), QStringLiteral("增值累計"), 80},
                                                      {QStringLiteral("for_idata"), QStringLiteral("減值異動日"), 80},
                                                      {QStringLiteral("for_im"), QStringLiteral("減值累計"), 80},
                                                      {QStringLiteral("for_br"), QStringLiteral("本期折舊"), 80},
                                                      {QStringLiteral("for_xr"), QStringLiteral("累計折舊"), 80},
                                                      {QStringLiteral("for_ydata"), QStringLiteral("耐用年"), 60},
                                                      {QStringLiteral("for_nc"), QStringLiteral("至今未攤提"), 80},
                                                      {QStringLiteral("for_odata"), QStringLiteral("已提年限"), 60},
                                                      {QStringLiteral("time_odata"), QStringLiteral("剩餘期數"), 60},
                                                      {QStringLiteral("for_time"), QStringLiteral("應攤期數"), 60},
                                                      {QStringLiteral("for_memo"), QStringLiteral("備註"), 200}};
    return columns;
}
} // namespace quelt::assets
