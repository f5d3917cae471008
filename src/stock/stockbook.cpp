#include "stock/stockbook.h"

#include "common/numfmt.h"
#include "platform/office/textcodec.h"

#include <QFile>

namespace quelt::stock {

namespace {

QString fieldText(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

// The sums of a scope grouped by product and `extra` columns (read in that
// order after the product), filtered by `having` on the sum.
Expected<std::vector<StockGroup>> sumStock(qdb::Connection &db, const StockScope &scope, bool byArea,
                                           const QString &having)
{
    QStringList groups{QStringLiteral("item_no")};
    if (scope.byColourSize)
        groups << QStringLiteral("item_sp") << QStringLiteral("item_sp1");
    if (byArea)
        groups << QStringLiteral("stock_area");
    QString sql = QStringLiteral("select ") + groups.join(QStringLiteral(", "))
                  + QStringLiteral(", sum(stock_num) from stock_item where comp = ? and stock_store = ? "
                                   "and stock_date <= ?");
    QVariantList values{scope.comp, scope.store, scope.date};
    if (!scope.area.isEmpty()) {
        sql += QStringLiteral(" and stock_area = ?");
        values << scope.area;
    }
    if (!scope.itemNo.isEmpty()) {
        sql += QStringLiteral(" and item_no = ?");
        values << scope.itemNo;
    }
    sql += QStringLiteral(" group by ") + groups.join(QStringLiteral(", ")) + having + QStringLiteral(" order by ")
           + groups.join(QStringLiteral(", "));
    bool ok = true;
    const std::vector<QVariantList> rows = db.rows(sql, values, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<StockGroup> out;
    out.reserve(rows.size());
    for (const QVariantList &row : rows) {
        StockGroup g;
        int at = 0;
        g.itemNo = row.value(at++).toString();
        if (scope.byColourSize) {
            g.colour = row.value(at++).toString();
            g.size = row.value(at++).toString();
        }
        if (byArea)
            g.area = row.value(at++).toString();
        g.quantity = row.value(at).toDouble();
        out.push_back(g);
    }
    return out;
}

} // namespace

Expected<std::vector<StockGroup>> bookStock(qdb::Connection &db, const StockScope &scope)
{
    return sumStock(db, scope, false, QString());
}

Expected<std::vector<StockGroup>> transferableStock(qdb::Connection &db, const StockScope &scope)
{
    return sumStock(db, scope, true, QStringLiteral(" having sum(stock_num) > 0"));
}

// ---------------------------------------------------------------- the terminal file

QStringList splitTerminalFields(const QString &record)
{
    QStringList fields;
    QString current;
    QChar quote;
    for (const QChar c : record) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
            continue;
        }
        if (c == u',') {
            if (!current.isEmpty())
                fields << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        fields << current;
    return fields;
}

Expected<TerminalRecord> parseTerminalRecord(const QString &record)
{
    const QStringList fields = splitTerminalFields(record);
    // The quantity runs to the end of the record.
    if (fields.size() < 4)
        return Result::refused(QStringLiteral("盤點機資料格式錯誤: %1").arg(record));
    bool isNumber = false;
    const double quantity = fields.mid(3).join(u',').trimmed().toDouble(&isNumber);
    if (!isNumber)
        return Result::refused(QStringLiteral("盤點機數量錯誤: %1").arg(record));
    TerminalRecord r;
    r.storeCode = fields.at(0);
    r.area = fields.at(1);
    r.itemNo = fields.at(2);
    r.quantity = quantity;
    r.fields = fields.mid(0, 3) << fields.mid(3).join(u',');
    return r;
}

bool addCountedQuantity(qdb::Dataset &lines, const TerminalRecord &record)
{
    if (lines.isEditing())
        lines.post();
    if (!lines.locate(QStringLiteral("item_no"), {record.itemNo}))
        return false;
    const QString area = fieldText(lines, "stock_area");
    const bool binMatches = record.area == QLatin1String("0") ? area.isEmpty() : area == record.area;
    if (!binMatches)
        return true; // the product has a line: nothing to report
    const qdb::Field &counted = lines.fieldByName(QStringLiteral("item_q2"));
    const double was = counted.isNull() ? 0 : counted.asDouble();
    const double now = was != 0 ? was + record.quantity : record.quantity;
    if (!lines.edit())
        return true;
    lines.fieldByName(QStringLiteral("item_q2")).setValue(now);
    lines.fieldByName(QStringLiteral("stock_num"))
        .setValue(now - lines.fieldByName(QStringLiteral("item_q")).asDouble());
    lines.post();
    return true;
}

TerminalLoad loadTerminalFile(qdb::Dataset &lines, const QString &path, const QString &errorPath,
                              const QString &storeCode, const std::function<void(const TerminalRecord &)> &onMissing)
{
    TerminalLoad load;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        load.error = QStringLiteral("無法開啟檔案: %1").arg(path);
        return load;
    }
    QFile errors(errorPath);
    if (!errors.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        load.error = QStringLiteral("無法寫入檔案: %1").arg(errorPath);
        return load;
    }
    // Decoded whole: a Big5 pair whose second byte is a comma stays one character.
    const QString text = qoffice::decodeText(in.readAll(), qoffice::Encoding::Big5);
    in.close();
    int lineNumber = 0; // a refused record is named by its line as well
    for (QString record : text.split(u'\n')) {
        ++lineNumber;
        if (record.endsWith(u'\r'))
            record.chop(1);
        if (record.trimmed().isEmpty())
            continue;
        const Expected<TerminalRecord> parsed = parseTerminalRecord(record);
        if (!parsed) {
            load.error = QStringLiteral("%1 (第%2筆)").arg(parsed.message()).arg(lineNumber);
            return load; // QFile closes the error file
        }
        if (parsed->storeCode != storeCode)
            continue;
        if (addCountedQuantity(lines, *parsed))
            continue;
        const QString line = parsed->fields.join(u',');
        load.missing << line;
        errors.write(qoffice::encodeText(line + QStringLiteral("\r\n"), qoffice::Encoding::Big5));
        if (onMissing)
            onMissing(*parsed);
    }
    load.completed = true;
    return load;
}

} // namespace quelt::stock
