/*
 * Gathers product rules that need no window: EAN-13 check digits, picture fitting, loop checks and
 * additions for bills of materials, and copying products within or between companies. It also has
 * SQL filters for document-line families, consignment figures per party written to report1, and a
 * check that list prices still match what was read. Database functions take the connection and
 * company from the caller. Failures come back as a refused Result, or through an ok flag that may
 * be null.
 */
#include "master/productrules.h"

#include <QSet>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/db/dataset.h"
#include "platform/sys/clock.h"

#include <cmath>

namespace quelt {

// --- EAN-13

int ean13CheckDigit(const QString &digits)
{
    // Only exactly twelve characters, all ASCII digits, give a digit; anything else gives -1.
    if (digits.size() != 12)
        return -1;
    int odd = 0, even = 0; // positions 1, 3, ... and 2, 4, ... from the left
    for (int i = 0; i < 12; ++i) {
        const QChar c = digits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        (i % 2 == 0 ? odd : even) += c.unicode() - '0';
    }
    // Even positions weigh 3. The outer % 10 turns 10 into 0: "000000000000" gives 0, while
    // "000000000001" gives (10 - 3) % 10 = 7.
    return (10 - (3 * even + odd) % 10) % 10;
}

Ean13Outcome completeEan13(const QString &typed)
{
    const QString text = typed.trimmed();
    // Text that is not twelve characters after trimming returns a default-constructed outcome, so
    // thirteen typed digits are left alone.
    if (text.size() != 12)
        return {};
    const int check = ean13CheckDigit(text);
    if (check < 0)
        return {Ean13Outcome::NotDigits, QString()};
    return {Ean13Outcome::Completed, text + QString::number(check)};
}

// --- pictures

QRect fitPicture(QSize picture, int frame, bool singlePrecision)
{
    return fitPicture(picture, QSize(frame, frame), singlePrecision);
}

QRect fitPicture(QSize picture, QSize frame, bool singlePrecision)
{
    double scale;
    if (singlePrecision) {
        // The ratios are computed in float here and in double below, so results can differ where
        // rounding is close. A zero side uses ratio 1 instead of dividing by zero.
        const float a = picture.width() == 0 ? 1.0f : float(frame.width()) / float(picture.width());
        const float b = picture.height() == 0 ? 1.0f : float(frame.height()) / float(picture.height());
        scale = double(std::min(a, b));
    } else {
        const double a = picture.width() == 0 ? 1.0 : double(frame.width()) / picture.width();
        const double b = picture.height() == 0 ? 1.0 : double(frame.height()) / picture.height();
        scale = std::min(a, b);
    }
    const int w = int(std::nearbyint(picture.width() * scale));
    const int h = int(std::nearbyint(picture.height() * scale));
    // The scaled picture is centered; e.g. 400x200 in a 100 frame scales by 0.25 to 100x50 at left
    // 0, top 25.
    const int left = int(std::nearbyint((frame.width() - w) / 2.0));
    const int top = int(std::nearbyint((frame.height() - h) / 2.0));
    return {left, top, w, h};
}

// --- bills of materials

bool componentWouldLoop(qdb::Connection &conn, const QString &comp, const QString &parent, const QString &component,
                        bool *ok)
{
    if (ok)
        *ok = true;
    // A product cannot be its own component.
    if (component == parent)
        return true;
    // Walk down from the component; reaching the parent closes a loop. Each
    // product is visited once, so a loop already stored ends the walk too.
    QSet<QString> seen{component};
    // Breadth-first walk over item_bom: each wave is the unseen components of the previous wave.
    QStringList wave{component};
    while (!wave.isEmpty()) {
        QStringList next;
        for (const QString &number : wave) {
            bool read = false;
            const auto rows = conn.rows(QStringLiteral("select item_ano from item_bom where comp = ? and item_no = ?"),
                                        {comp, number}, &read);
            // A failed read clears *ok and reports a loop, so a caller that ignores ok still
            // refuses the component.
            if (!read) {
                if (ok)
                    *ok = false;
                return true;
            }
            for (const QVariantList &row : rows) {
                const QString child = row.value(0).toString();
                if (child == parent)
                    return true;
                if (!seen.contains(child)) {
                    seen.insert(child);
                    next << child;
                }
            }
        }
        wave = next;
    }
    return false;
}

ComponentsAdded addPickedComponents(qdb::Connection &conn, const QString &comp, const QString &parent,
                                    const QList<PickedProduct> &picked, qdb::Dataset &components)
{
    ComponentsAdded added;
    for (const PickedProduct &p : picked) {
        bool present = false;
        // Rows are numbered from 1; a product already among the components is skipped silently.
        for (int r = 1; r <= components.recordCount() && !present; ++r)
            present = components.valueAt(r, QStringLiteral("item_ano")).toString() == p.number;
        if (present)
            continue;
        bool ok = true;
        if (componentWouldLoop(conn, comp, parent, p.number, &ok)) {
            // A read failure stops at once; rows appended for earlier picks stay in the dataset.
            if (!ok) {
                added.readFailed = true;
                return added;
            }
            // Only a true loop sets loopRefused; picking the parent itself is skipped without it.
            added.loopRefused = added.loopRefused || p.number != parent;
            continue;
        }
        components.append();
        components.fieldByName(QStringLiteral("item_ano")).setValue(p.number);
        components.fieldByName(QStringLiteral("item_name")).setValue(p.name);
        components.fieldByName(QStringLiteral("item_ps")).setValue(p.unit);
        // A new component starts with quantity 1 and the picked cost rounded by the company's
        // price format.
        components.fieldByName(QStringLiteral("item_q")).setValue(1.0);
        components.fieldByName(QStringLiteral("item_cost")).setValue(roundFmt(main_price_fmt, p.cost));
        components.post();
    }
    return added;
}

// --- copies

namespace {

/// Every column of `item` but the manufacturing cost, those set by a copy
/// (company, number, change date) last.
QStringList copiedColumns(qdb::Connection &conn)
{
    QStringList columns;
    for (const QString &c : conn.columns(QStringLiteral("item"))) {
        // Company, number and change date are excluded here and appended last by copyStatement,
        // matching its three leading parameters.
        if (c != QLatin1String("item_mcost") && c != QLatin1String("comp") && c != QLatin1String("item_no")
            && c != QLatin1String("item_chtime"))
            columns << c;
    }
    return columns;
}

QString copyStatement(const QStringList &columns)
{
    // %1 appears twice, so the same column list is both inserted and selected, in the same order.
    return QStringLiteral("insert into item (%1, comp, item_no, item_chtime) select %1, ?, ?, ? from item "
                          "where comp = ? and item_no = ?")
        .arg(columns.join(QStringLiteral(", ")));
}

QString today()
{
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

Result copyProduct(qdb::Connection &conn, const QString &comp, const QString &from, const QString &to)
{
    if (to.trimmed().isEmpty())
        return Result::refused(QStringLiteral("拷貝目的產品編號不可為空!"));
    const QVariant source =
        conn.scalar(QStringLiteral("select count(*) from item where item_no = ? and comp = ?"), {from, comp});
    // An invalid result means the count query failed; its error is returned.
    if (!source.isValid())
        return Result::refused(conn.lastError());
    // An empty source is checked only after the query, so it still reports a missing source.
    if (from.isEmpty() || source.toInt() == 0)
        return Result::refused(QStringLiteral("拷貝來源產品不存在!"));
    const QVariant target =
        conn.scalar(QStringLiteral("select count(*) from item where item_no = ? and comp = ?"), {to, comp});
    if (!target.isValid())
        return Result::refused(conn.lastError());
    // The copy is refused when the target number already exists in the company.
    if (target.toInt() > 0)
        return Result::refused(QStringLiteral("產品編號重複!"));
    // Parameters follow the statement: new company, new number, today's date, then the source's
    // company and number.
    if (!conn.exec(copyStatement(copiedColumns(conn)), {comp, to, today(), comp, from}))
        return Result::refused(conn.lastError());
    return {};
}

Result copyProductsFromCompany(qdb::Connection &conn, const QString &fromComp, const QString &toComp,
                               const QString &first, const QString &last, int *copied)
{
    // *copied stays 0 on any failure and is set only after a successful commit.
    if (copied)
        *copied = 0;
    if (fromComp.isEmpty())
        return Result::refused(QStringLiteral("沒有可拷貝的來源公司!"));
    QString sql = QStringLiteral("select item_no from item where comp = ?");
    QVariantList values{fromComp};
    // An empty bound leaves that end of the range open; both empty copy every product of the
    // source company.
    if (!first.isEmpty()) {
        sql += QStringLiteral(" and item_no >= ?");
        values << first;
    }
    if (!last.isEmpty()) {
        sql += QStringLiteral(" and item_no <= ?");
        values << last;
    }
    bool ok = false;
    const auto sources = conn.rows(sql + QStringLiteral(" order by item_no"), values, &ok);
    if (!ok)
        return Result::refused(conn.lastError());
    // Numbers the target company already has are read before the transaction and skipped, never
    // overwritten.
    QSet<QString> held;
    for (const QVariantList &row : conn.rows(QStringLiteral("select item_no from item where comp = ?"), {toComp}, &ok))
        held.insert(row.value(0).toString());
    if (!ok)
        return Result::refused(conn.lastError());

    const QString insert = copyStatement(copiedColumns(conn));
    const QString date = today();
    qdb::Transaction transaction(conn);
    int added = 0;
    for (const QVariantList &row : sources) {
        const QString number = row.value(0).toString();
        if (held.contains(number))
            continue;
        if (!conn.exec(insert, {toComp, number, date, fromComp, number}))
            return Result::refused(conn.lastError());
        // The copied number is remembered too, so a repeated source number is not inserted twice.
        held.insert(number);
        ++added;
    }
    if (!transaction.commit())
        return Result::refused(conn.lastError());
    if (copied)
        *copied = added;
    return {};
}

// --- a product's document lines

QStringList lineFamilies()
{
    return {QStringLiteral("全部"),    QStringLiteral("採訂購"),   QStringLiteral("銷/退貨"),
            QStringLiteral("進/退貨"), QStringLiteral("寄賣歸還"), QStringLiteral("託售歸還")};
}

// Each condition begins with " and " so it appends to an existing where clause. An unknown family
// adds nothing.
QString lineFamilyCondition(const QString &family)
{
    if (family == QStringLiteral("全部"))
        return QStringLiteral(
            " and (stock_type like '銷%' or stock_type like '進%' or stock_type = '詢價' or stock_type = '報價'"
            " or stock_type = '訂購' or stock_type = '採購' or stock_type = '提案' or stock_type = '寄賣'"
            " or stock_type = '歸還' or stock_type = '託售' or stock_type = '託售歸還')");
    if (family == QStringLiteral("採訂購"))
        return QStringLiteral(
            " and (stock_type = '報價' or stock_type = '詢價' or stock_type = '訂購' or stock_type = '採購')");
    if (family == QStringLiteral("銷/退貨"))
        return QStringLiteral(" and stock_type like '銷%'");
    if (family == QStringLiteral("進/退貨"))
        return QStringLiteral(" and stock_type like '進%'");
    if (family == QStringLiteral("寄賣歸還"))
        return QStringLiteral(" and (stock_type = '寄賣' or stock_type = '歸還')");
    if (family == QStringLiteral("託售歸還"))
        return QStringLiteral(" and (stock_type = '託售' or stock_type = '託售歸還')");
    return QString();
}

// --- consignment tracking

ConsignmentSide consignmentSide(const QString &text)
{
    // Only the exact text "託售" selects In; any other text, empty included, selects Out.
    return text == QStringLiteral("託售") ? ConsignmentSide::In : ConsignmentSide::Out;
}

std::vector<TrackingFigures> consignmentFigures(qdb::Connection &conn, const QString &comp, const QString &itemNo,
                                                ConsignmentSide side, bool *ok)
{
    // Out uses 寄賣, 歸還, 銷貨, 寄賣盤點 and customers of type C. In uses 託售, 託售歸還, 進貨, 託售盤點 and type S.
    const bool out = side == ConsignmentSide::Out;
    const QString placed = out ? QStringLiteral("寄賣") : QStringLiteral("託售");
    const QString returned = out ? QStringLiteral("歸還") : QStringLiteral("託售歸還");
    const QString settledKind = out ? QStringLiteral("銷貨") : QStringLiteral("進貨");
    const QString counted = placed + QStringLiteral("盤點");
    const QString partyKind = out ? QStringLiteral("C") : QStringLiteral("S");

    bool read = false;
    // One row per party with quantity placed under the chosen kind, joined to a custom record of
    // the matching type.
    const auto parties = conn.rows(
        QStringLiteral("select stock_item.stock_ip, custom.cus_name, sum(stock_item.item_q) from stock_item "
                       "join custom on (custom.comp = stock_item.comp and custom.cus_no = stock_item.stock_ip) "
                       "where stock_item.comp = ? and stock_item.item_no = ? and stock_item.stock_type = ? "
                       "and custom.cus_type = ? "
                       "group by stock_item.stock_ip, custom.cus_name order by stock_item.stock_ip"),
        {comp, itemNo, placed, partyKind}, &read);
    if (ok)
        *ok = read;
    std::vector<TrackingFigures> figures;
    if (!read)
        return figures;

    // Sums one party's quantities under an extra condition. A null sum (no rows) counts as 0, and
    // ok is cleared only when an error is set and no value came back.
    auto sum = [&](const QString &party, const QString &condition, const QVariantList &kinds) {
        QVariantList values{comp, itemNo, party};
        values += kinds;
        const QVariant v = conn.scalar(QStringLiteral("select sum(item_q) from stock_item where comp = ? and "
                                                      "item_no = ? and stock_ip = ?")
                                           + condition,
                                       values);
        if (!conn.lastError().isEmpty() && !v.isValid() && ok)
            *ok = false;
        return v.isNull() ? 0.0 : v.toDouble();
    };
    for (const QVariantList &row : parties) {
        TrackingFigures f;
        f.party = row.value(0).toString();
        f.name = row.value(1).toString();
        f.consigned = row.value(2).isNull() ? 0.0 : row.value(2).toDouble();
        f.returned = sum(f.party, QStringLiteral(" and stock_type = ?"), {returned});
        f.settled = sum(f.party, QStringLiteral(" and stock_type = ? and (srec_type = ? or srec_type = ?)"),
                        {settledKind, placed, counted});
        // Sales (or purchases) made by a consignment count stand for goods
        // the party no longer holds, counted once as settled.
        f.returned -= sum(f.party, QStringLiteral(" and stock_type = ? and srec_type = ?"), {settledKind, counted});
        // E.g. consigned 10, returned 2, settled 5 of which 3 by count: returned becomes -1 and
        // remaining 10 - (-1) - 5 = 6.
        f.remaining = f.consigned - f.returned - f.settled;
        figures.push_back(f);
    }
    return figures;
}

Result writeTrackingRows(qdb::Connection &conn, const QVariantList &owner, const std::vector<TrackingFigures> &figures)
{
    qdb::Transaction transaction(conn);
    // The owner's earlier rows of this type are deleted first, so each write replaces the previous
    // figures.
    bool ok = conn.exec(QStringLiteral("delete from report1 where comp = ? and account = ? and login_host = ? "
                                       "and type = ?"),
                        owner + QVariantList{kTrackingType});
    // Inserts stop at the first failure, and nothing is committed unless the delete and every
    // insert succeeded.
    for (const TrackingFigures &f : figures) {
        if (!ok)
            break;
        ok = conn.exec(
            QStringLiteral("insert into report1 (comp, account, login_host, type, P01, P02, F01, F02, F03, "
                           "F04) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            owner + QVariantList{kTrackingType, f.party, f.name, f.consigned, f.returned, f.settled, f.remaining});
    }
    if (!ok || !transaction.commit())
        return Result::refused(conn.lastError());
    return {};
}

Result holdListPricesAsRead(qdb::Connection &connection, const QString &comp, const QHash<QString, double> &read)
{
    // Numbers are checked in batches of 500 to bound each statement's placeholder count. An empty
    // hash checks nothing and succeeds.
    constexpr int kPerStatement = 500;
    const QStringList numbers = read.keys();
    for (qsizetype at = 0; at < numbers.size(); at += kPerStatement) {
        const QStringList some = numbers.mid(at, kPerStatement);
        QVariantList values{comp};
        for (const QString &number : some)
            values << number;
        // The in-list gets one placeholder per number: three numbers give "(?, ?, ?)".
        const auto stored =
            readHeldRows(connection,
                         QStringLiteral("select item_no, item_p0 from item where comp = ? and item_no in (?")
                             + QStringLiteral(", ?").repeated(some.size() - 1) + QStringLiteral(") order by item_no"),
                         values, QStringLiteral("產品資料讀取失敗"));
        if (!stored)
            return stored.result();
        // Fewer rows than numbers asked for means a product is gone.
        if (stored->size() != size_t(some.size()))
            return Result::refused(kGoneMeanwhile);
        // Each stored list price is compared with the one read for its number; the first
        // difference refuses.
        for (const QVariantList &row : *stored)
            if (storedNumber(row.value(1)) != read.value(row.value(0).toString()))
                return Result::refused(kChangedMeanwhile);
    }
    return {};
}

} // namespace quelt
