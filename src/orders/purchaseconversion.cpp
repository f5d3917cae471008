#include "orders/purchaseconversion.h"

#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"

namespace quelt {

namespace {

const QString kPurchase = QStringLiteral("採購");

QString ownerSql(const QString &sql)
{
    return sql.arg(purchaseListCondition());
}

/// The amount pattern's text read back: the totals are stored as formatted.
double amount(double value)
{
    return roundFmt(main_amt_fmt, value);
}

struct Totals {
    QVariant sum, tax, total;
};

/// The fixed 5 % of the supplier's tax kind, whatever the company's rate.
Totals purchaseTotals(double lines, const QString &taxKind)
{
    Totals t;
    double sum = amount(lines);
    QVariant tax;
    if (taxKind == QStringLiteral("外加")) {
        tax = amount(lines * 0.05);
    } else if (taxKind == QStringLiteral("內含")) {
        tax = amount(lines - lines / 1.05);
        sum = amount(lines / 1.05);
    } else if (taxKind == QStringLiteral("免稅")) {
        tax = 0.0;
    }
    t.sum = sum;
    t.tax = tax;
    t.total = amount(sum + (tax.isValid() ? tax.toDouble() : 0.0));
    return t;
}

} // namespace

PurchaseListOwner PurchaseListOwner::current()
{
    return {main_comp, main_user_no, main_user_computer};
}

QString noQuoteMessage()
{
    return QStringLiteral("廠商無此單位報價!");
}

std::optional<ProposedQuote> proposeMainQuote(qdb::Connection &connection, const QString &comp,
                                              const QString &itemNo, const QString &unit, QString *error)
{
    bool ok = true;
    const auto quotes = connection.rows(
        QStringLiteral("select cus_no, cus_name, item_cash, item_p, cus_date from item_sup where comp = ? and "
                       "item_no = ? and item_ps = ? and cus_main = 'Y' order by qrowid"),
        {comp, itemNo, unit}, &ok);
    if (!ok && error)
        *error = connection.lastError();
    // An undated quote wins; otherwise the earliest date (the first listed on a tie).
    const QVariantList *best = nullptr;
    for (const QVariantList &q : quotes) {
        const QString date = q.at(4).toString();
        if (date.isEmpty()) {
            best = &q;
            break;
        }
        if (!best || date < best->at(4).toString())
            best = &q;
    }
    if (!best)
        return std::nullopt;
    return ProposedQuote{best->at(0).toString(), best->at(1).toString(), best->at(2).toString(),
                         best->at(3).toDouble()};
}

ConversionOutcome convertPurchaseList(qdb::Connection &connection, const PurchaseListOwner &owner,
                                      const QString &purchaseDate, bool stampOrders)
{
    ConversionOutcome out;
    auto fail = [&](const QString &error) {
        out.ok = false;
        out.error = error;
        return out;
    };
    if (!connection.exec(ownerSql(QStringLiteral("delete from trantmp where %1 and item_q2 = 0")), owner.values()))
        return fail(connection.lastError());
    if (!isDocDate(purchaseDate))
        return fail(QStringLiteral("指定採購日「%1」不是正確的日期!").arg(purchaseDate));

    bool ok = true;
    const auto groups = connection.rows(
        ownerSql(QStringLiteral("select item_sup, coalesce(item_cash, '') from trantmp where %1 and item_sup <> '' "
                                "group by item_sup, coalesce(item_cash, '') order by item_sup, coalesce(item_cash, '')")),
        owner.values(), &ok);
    if (!ok)
        return fail(connection.lastError());

    const QString stem = numberStem(main_no_prefix, purchaseDate);
    const NumberSource source = NumberSource::document(kPurchase, owner.comp);
    for (const QVariantList &group : groups) {
        const QString supplier = group.at(0).toString();
        const QString currency = group.at(1).toString();
        const auto rates = connection.rows(
            QStringLiteral("select cuery_num from cuery where comp = ? and cuery_no = ?"), {owner.comp, currency}, &ok);
        if (!ok)
            return fail(connection.lastError());
        const double rate = rates.empty() ? 0.0 : rates.front().at(0).toDouble();
        if (rate == 0) {
            out.groupsWithoutRate << QStringLiteral("%1 %2").arg(supplier, currency).trimmed();
            continue;
        }
        QVariantList rowValues = owner.values();
        rowValues << supplier << currency;
        const auto rows = connection.rows(
            ownerSql(QStringLiteral("select qrowid, stock_no, stock_type, stock_sn, item_no, item_name, item_ps, "
                                    "item_sp, item_sp1, item_p, item_q2, item_p0 from trantmp where %1 and "
                                    "item_sup = ? and coalesce(item_cash, '') = ? and item_q2 > 0 order by qrowid")),
            rowValues, &ok);
        if (!ok)
            return fail(connection.lastError());
        if (rows.empty())
            continue;   // a purchase order is written only with lines
        const auto parties = connection.rows(
            QStringLiteral("select cus_fname, cus_tel1, cus_tel2, cus_fax, cus_moible, cus_sale, cus_add, cus_att, "
                           "cus_name, cus_inv, cus_title, cus_rate, cus_text from custom where comp = ? and "
                           "cus_type = 'S' and cus_no = ?"),
            {owner.comp, supplier}, &ok);
        if (!ok)
            return fail(connection.lastError());
        QVariantList party = parties.empty() ? QVariantList(13) : parties.front();
        const QString taxKind = party.at(12).toString();

        const NumberResult proposed = calnonum(connection, kPurchase, purchaseDate, main_no_prefix, owner.comp);
        if (!proposed.ok())
            return fail(proposed.error);
        QString number = proposed.number;
        const NumberedSave saved = saveNumbered(
            connection, source, number, stem, [&](const QString &no, QString *error) {
                auto failed = [&]() {
                    *error = connection.lastError();
                    return false;
                };
                double total = 0;   // in double precision: a 32-bit sum loses cents on large orders
                int sn = 0;
                for (const QVariantList &r : rows) {
                    const double price = r.at(9).toDouble();
                    const double quantity = r.at(10).toDouble();
                    const double listPrice = roundFmt(main_price_fmt, r.at(11).toDouble() / rate);
                    const double lineAmount = amount(price * quantity);
                    const QVariant discount = listPrice != 0 ? QVariant(qint64(roundHalfEven(price / listPrice * 100)))
                                                             : QVariant();
                    total += lineAmount;
                    if (!connection.exec(
                            QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, "
                                           "stock_ip, item_cash, item_cash1, rec_type, item_no, item_name, item_ps, "
                                           "item_sp, item_sp1, item_p, item_q, item_p0, item_s, item_dis, srec_type, "
                                           "srec_no) values (?, ?, ?, ?, ?, ?, ?, ?, 'O', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                           "?, ?, ?)"),
                            {owner.comp, kPurchase, no, QStringLiteral("%1").arg(++sn, 3, 10, QLatin1Char('0')),
                             purchaseDate, supplier, currency, QString::number(rate), r.at(4), r.at(5), r.at(6),
                             r.at(7), r.at(8), price, quantity, listPrice, lineAmount, discount, r.at(2), r.at(1)},
                            qdb::Prepare::Reuse))
                        return failed();
                    if (!connection.exec(QStringLiteral("update trantmp set srec_type = ?, srec_no = ? where qrowid = ?"),
                                         {kPurchase, no, r.at(0)}, qdb::Prepare::Reuse))
                        return failed();
                    // Exactly the converted line of the customer order.
                    if (stampOrders && !r.at(1).toString().isEmpty()
                        && !connection.exec(QStringLiteral("update stock_item set srec_no2 = ? where comp = ? and "
                                                           "stock_type = ? and stock_no = ? and stock_sn = ?"),
                                            {no, owner.comp, QStringLiteral("訂購"), r.at(1), r.at(3)},
                                            qdb::Prepare::Reuse))
                        return failed();
                }
                const Totals totals = purchaseTotals(total, taxKind);
                QVariantList header{owner.comp,    kPurchase,           main_user_name,       purchaseDate,
                                    purchaseDate,  purchaseDate.left(7), currency,            rate,
                                    no,            supplier};
                for (int i = 0; i < 12; ++i)
                    header << party.at(i);
                header << taxKind << totals.sum << totals.tax << totals.total;
                if (!connection.exec(
                        QStringLiteral("insert into stock_m (comp, stock_type, acct_no, stock_save, stock_savetime, "
                                       "stock_date, rec_type, stock_acctmon, stock_cash, stock_cash1, stock_no, "
                                       "stock_ip, stock_name, stock_tel1, stock_tel2, stock_fax, stock_mobile, "
                                       "stock_sale, stock_add, stock_att, stock_sname, stock_invname, stock_title, "
                                       "stock_rate, stock_invtype, stock_sum, stock_text, stock_total) values (?, ?, "
                                       "'未結', ?, ?, ?, 'O', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?, ?)"),
                        header))
                    return failed();
                return true;
            });
        if (!saved.ok)
            return fail(saved.error);
        out.numbers << number;
    }
    return out;
}

} // namespace quelt
