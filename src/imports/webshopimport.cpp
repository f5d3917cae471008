#include "imports/webshopimport.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "common/columnwidths.h"
#include "common/dockind.h"
#include "common/linerules.h"
#include "common/numfmt.h"
#include "common/references.h"
#include "common/valuehead.h"
#include "documents/documentsession.h"
#include "imports/importrules.h"
#include "platform/office/textcodec.h"

namespace quelt {

namespace {

/// The fields of one record: the line cut after every "|", that "|"
/// dropped; text after the last "|" counts as a field of its own.
QStringList splitRecord(const QString &line)
{
    QStringList fields = line.split(QLatin1Char('|'));
    if (!fields.isEmpty() && fields.constLast().isEmpty())
        fields.removeLast();
    return fields;
}

/// The field at `position` (from 0) of a record, as splitRecord() cuts
/// it, without cutting the others; empty past the last.
QStringView recordField(QStringView line, int position)
{
    qsizetype start = 0;
    for (int i = 0; i < position; ++i) {
        const qsizetype bar = line.indexOf(u'|', start);
        if (bar < 0)
            return {};
        start = bar + 1;
    }
    const qsizetype bar = line.indexOf(u'|', start);
    return line.sliced(start, (bar < 0 ? line.size() : bar) - start);
}

/// "20240517" as "2024/05/17"; an empty field stays empty.
QString fullDate(const QString &digits)
{
    if (digits.isEmpty())
        return QStringLiteral("");
    return digits.mid(0, 4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

/// "19800317" as "03/17".
QString birthday(const QString &digits)
{
    if (digits.isEmpty())
        return QStringLiteral("");
    return digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

/// Plain digits with an optional sign and decimals ("-12.50"), read
/// without a locale: most of a file's numbers are written so.
std::optional<double> plainNumber(QStringView text)
{
    constexpr qsizetype kLongest = 32;
    if (text.isEmpty() || text.size() > kLongest)
        return std::nullopt;
    std::array<char, kLongest> digits{};
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        const bool sign = c == u'-' && i == 0;
        const bool dot = c == u'.' && !point && i > (text[0] == u'-' ? 1 : 0) && i + 1 < text.size();
        if (!digit && !sign && !dot)
            return std::nullopt;
        point = point || dot;
        digits[size_t(i)] = char(c);
    }
    double value = 0;
    const char *end = digits.data() + text.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> textNumber(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (const std::optional<double> plain = plainNumber(trimmed))
        return plain;
    if (trimmed.size() > kLongestNumberText)
        return std::nullopt; // converted a character at a time, a long text took minutes
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) // "nan" and "inf" are no amounts
        return std::nullopt;
    return value;
}

/// A text field of a record: its position (from 1), its name in messages
/// and the column (or two) it is written to.
struct TextField {
    int position;
    const char *title;
    const char *column;
    const char *secondColumn = nullptr;
};

/// The text fields of one kind of record, each with the width of the
/// narrowest column it goes to. The dates are written as rebuilt from their
/// digits, never longer than a date.
class RecordWidths {
public:
    RecordWidths(const char *table, std::initializer_list<TextField> fields)
    {
        const auto widthOf = [table](const char *column) {
            return columnWidth(QString::fromLatin1(table), QString::fromLatin1(column));
        };
        for (const TextField &f : fields) {
            const int width = widthOf(f.column);
            m_fields.push_back(
                {f.position, f.title, f.secondColumn ? std::min(width, widthOf(f.secondColumn)) : width});
        }
    }
    /// The refusal of the first field of `record` (line `line`) longer than
    /// its columns; empty when every one fits.
    QString refusal(const QStringList &record, int line) const
    {
        for (const Field &f : m_fields) {
            const QString &value = record.at(f.position - 1);
            if (!fitsWidth(value, f.width))
                return tooLongMessage(
                    QStringLiteral("第 %1 行第 %2 欄的%3").arg(line).arg(f.position).arg(QString::fromUtf8(f.title)),
                    value, f.width);
        }
        return {};
    }

private:
    struct Field {
        int position;
        const char *title;
        int width;
    };
    std::vector<Field> m_fields;
};

const RecordWidths &headerWidths()
{
    static const RecordWidths widths("stock_m", {{2, "訂單編號", "stock_no"},
                                                 {4, "客戶編號", "stock_ip"},
                                                 {5, "客戶名稱", "stock_name", "stock_att"},
                                                 {6, "電話", "stock_tel1"},
                                                 {8, "地址", "stock_add", "stock_add1"}});
    return widths;
}

const RecordWidths &customerWidths()
{
    static const RecordWidths widths("custom", {{2, "客戶編號", "cus_no"},
                                                {3, "名稱", "cus_name", "cus_fname"},
                                                {4, "地址", "cus_add", "cus_add1"},
                                                {5, "聯絡人", "cus_att"},
                                                {6, "電話", "cus_tel1"},
                                                {7, "傳真", "cus_fax"},
                                                {8, "電子郵件", "cus_mail"},
                                                {12, "電話2", "cus_tel2"},
                                                {13, "客戶等級", "cus_level"},
                                                {15, "統一編號", "cus_inv"},
                                                {16, "發票抬頭", "cus_title"}});
    return widths;
}

const RecordWidths &lineWidths()
{
    static const RecordWidths widths(
        "stock_item",
        {{2, "訂單編號", "stock_no"}, {3, "序號", "stock_sn"}, {4, "產品編號", "item_no"}, {9, "顏色", "item_sp"}});
    return widths;
}

class Importer {
public:
    Importer(qdb::Connection &connection, const WebShopImportRequest &request, WebShopImportContext &context)
        : m_db(connection), m_request(request), m_context(context), m_products(connection, request.comp)
    {}

    WebShopImportResult run(QIODevice &file);

private:
    enum class Step { Written, OrderExists, Failed };

    QString field(int position) const { return emptyText(m_fields.at(position - 1)); }
    bool require(int count, const char *kind);
    /// Whether the record's text fields fit the columns they go to.
    bool fits(const RecordWidths &widths)
    {
        const QString refusal = widths.refusal(m_fields, m_lineNumber);
        return refusal.isEmpty() || fail(refusal);
    }
    /// The number a numeric field holds into `value` (none when empty).
    bool number(int position, const char *title, QVariant &value);
    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }
    bool databaseError();

    bool readAll(QIODevice &file);
    /// Each record of `file` from its start, decoded, a line at a time
    /// (a Big5 trail byte is never a line feed), blank lines skipped and
    /// m_lineNumber following; false at the first line that does not decode
    /// or that `take` refuses.
    bool eachRecord(QIODevice &file, const std::function<bool(const QString &line)> &take);
    Step writeHeader();
    Step failedWrite()
    {
        databaseError();
        return Step::Failed;
    }
    bool writeCustomer();
    bool writeLine();
    /// Saves the order of the header read last, if one is being entered.
    bool saveOrder();
    /// What a line record stores beside its numbers and product number.
    struct LineValues {
        QString name, unit, colour;
        QVariant listPrice, discount, quantity, price, amount;
    };
    /// A line of an order this run is not writing (its header came in an
    /// earlier run, or none): stored by itself under the header read last.
    bool writeStrayLine(const LineValues &line);
    /// What the records name that is stored already: orders, customers,
    /// products (a first reading of the file).
    bool preload(QIODevice &file);

    qdb::Connection &m_db;
    const WebShopImportRequest &m_request;
    WebShopImportContext &m_context;
    WebShopImportResult m_result;
    QStringList m_fields;
    QString m_error;
    int m_lineNumber = 0;
    double m_rate = 1;
    QVariant m_taxRate;
    ImportProductCache m_products;
    QSet<QString> m_orders, m_customers;        // stored or written in this run
    QSet<QString> m_strayProducts;              // named by a stray line and held
    std::unique_ptr<DocumentSession> m_session; // the orders of this run, as typed ones
    QString m_entered;                          // the number of the order being entered
    int m_enteredLine = 0;                      // and the line of its header
};

bool Importer::require(int count, const char *kind)
{
    if (m_fields.size() >= count)
        return true;
    return fail(QStringLiteral("第 %1 行的 %2 記錄只有 %3 個欄位, 至少需要 %4 個!")
                    .arg(m_lineNumber)
                    .arg(QLatin1String(kind))
                    .arg(m_fields.size())
                    .arg(count));
}

bool Importer::number(int position, const char *title, QVariant &value)
{
    const QString typed = field(position);
    value = QVariant();
    if (typed.trimmed().isEmpty())
        return true;
    const std::optional<double> parsed = textNumber(typed);
    if (!parsed)
        return fail(QStringLiteral("第 %1 行第 %2 欄的%3「%4」不是數字!")
                        .arg(m_lineNumber)
                        .arg(position)
                        .arg(QString::fromUtf8(title), valueHead(typed)));
    value = *parsed;
    return true;
}

bool Importer::databaseError()
{
    return fail(QStringLiteral("第 %1 行寫入資料庫失敗: %2").arg(m_lineNumber).arg(m_db.lastError()));
}

Importer::Step Importer::writeHeader()
{
    if (!require(12, "A"))
        return Step::Failed;
    const QString orderNo = field(2);
    if (!saveOrder())
        return Step::Failed;
    if (m_orders.contains(orderNo))
        return Step::OrderExists;
    if (!fits(headerWidths()))
        return Step::Failed;
    QVariant net, tax, freight;
    if (!number(10, "金額", net) || !number(11, "稅額", tax) || !number(12, "運費", freight))
        return Step::Failed;
    if (field(4).trimmed().isEmpty()) {
        fail(QStringLiteral("第 %1 行的訂單 %2 沒有客戶編號!").arg(m_lineNumber).arg(orderNo));
        return Step::Failed;
    }
    const QString date = fullDate(field(3));
    const double total = net.toDouble() + tax.toDouble() + freight.toDouble();
    // Lines left under that number by an earlier document go.
    if (!m_db.exec(QStringLiteral("delete from stock_item where comp = ? and stock_type = ? and stock_no = ?"),
                   {m_request.comp, m_request.kind, orderNo}, qdb::Prepare::Reuse))
        return failedWrite();
    if (const Result added = m_session->addNew(orderNo); !added) {
        fail(QStringLiteral("第 %1 行寫入資料庫失敗: %2").arg(m_lineNumber).arg(added.message()));
        return Step::Failed;
    }
    // The file's amounts stand as the totals.
    setFields(m_session->header(), {{"stock_date", date},
                                    {"stock_date1", date},
                                    {"stock_ip", field(4)},
                                    {"stock_name", field(5)},
                                    {"stock_att", field(5)},
                                    {"stock_tel1", field(6)},
                                    {"stock_add", field(8)},
                                    {"stock_add1", field(8)},
                                    {"stock_sum", net},
                                    {"stock_text", tax},
                                    {"stock_option", freight},
                                    {"stock_save", m_request.userName},
                                    {"stock_sale", m_request.userName},
                                    {"stock_savetime", m_request.today},
                                    {"stock_acctmon", date.left(7)},
                                    {"stock_cash", m_request.currency},
                                    {"stock_cash1", m_rate},
                                    {"stock_invtype", QStringLiteral("外加")},
                                    {"stock_rate", m_taxRate},
                                    {"stock_total", total}});
    m_entered = orderNo;
    m_enteredLine = m_lineNumber;
    m_orders.insert(orderNo);
    m_context.headerWritten = true;
    m_context.stockDate = date;
    m_context.stockIp = field(4);
    m_context.currency = m_request.currency;
    m_context.rate = m_rate;
    m_context.lastOrder = orderNo;
    ++m_result.orders;
    return Step::Written;
}

bool Importer::saveOrder()
{
    if (m_entered.isEmpty())
        return true;
    m_entered.clear();
    const DocumentSession::Saved saved = m_session->save();
    if (saved.result)
        return true;
    m_lineNumber = m_enteredLine; // the failure is the order's
    return fail(QStringLiteral("第 %1 行寫入資料庫失敗: %2").arg(m_lineNumber).arg(saved.result.message()));
}

bool Importer::writeCustomer()
{
    if (!require(16, "B"))
        return false;
    if (m_customers.contains(field(2)))
        return true; // a customer we know stays as it is
    if (!fits(customerWidths()))
        return false;
    if (!m_db.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_add, "
                                  "cus_add1, cus_att, cus_tel1, cus_fax, cus_mail, cus_birth, cus_tel2, cus_level, "
                                  "cus_date, cus_inv, cus_title, cus_text, cus_rate, cus_source) values (?, 'C', ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {m_request.comp, field(2), field(3), field(3), field(4), field(4), field(5), field(6), field(7),
                    field(8), birthday(field(10)), field(12), field(13), fullDate(field(14)), field(15), field(16),
                    QStringLiteral("外加"), m_taxRate, QStringLiteral("網站")},
                   qdb::Prepare::Reuse))
        return databaseError();
    m_customers.insert(field(2));
    ++m_result.customers;
    return true;
}

bool Importer::preload(QIODevice &file)
{
    QSet<QString> orders, customers, products;
    const bool read = eachRecord(file, [&](const QString &line) {
        const QStringView kind = recordField(line, 0);
        if (kind == u"A")
            orders.insert(recordField(line, 1).toString());
        else if (kind == u"B")
            customers.insert(recordField(line, 1).toString());
        else if (kind == u"C")
            products.insert(recordField(line, 3).toString());
        return true;
    });
    if (!read)
        return false;
    const bool ok = readByKeys(m_db,
                               QStringLiteral("select stock_no from stock_m where comp = ? and stock_type = ? "
                                              "and stock_no in (%1)"),
                               {m_request.comp, m_request.kind}, orders,
                               [this](const QVariantList &row) { m_orders.insert(row.value(0).toString()); })
                    && readByKeys(m_db,
                                  QStringLiteral("select cus_no from custom where comp = ? and cus_type = 'C' "
                                                 "and cus_no in (%1)"),
                                  {m_request.comp}, customers,
                                  [this](const QVariantList &row) { m_customers.insert(row.value(0).toString()); })
                    && m_products.preload(products);
    return ok || databaseError();
}

bool Importer::writeLine()
{
    if (!m_context.headerWritten)
        return true; // no header yet since the dialog was opened: ignored
    if (!require(9, "C") || !fits(lineWidths()))
        return false;
    LineValues line;
    if (!number(5, "數量", line.quantity) || !number(7, "單價", line.price) || !number(8, "小計", line.amount))
        return false;
    line.colour = field(9) == QStringLiteral("無") ? QStringLiteral("") : field(9);
    const std::optional<ImportedProduct> item = m_products.find(field(4));
    if (m_products.failed())
        return databaseError();
    line.name = QStringLiteral("");
    line.unit = QStringLiteral("");
    if (item) {
        line.name = emptyText(item->name);
        line.unit = emptyText(item->unit);
        line.listPrice = item->listPrice;
        const double p0 = item->listPrice.toDouble();
        if (p0 == 0)
            line.discount = 0; // no list price, no discount to tell
        else if (!line.price.isNull())
            line.discount = qint64(std::nearbyint(line.price.toDouble() / p0 * 100)); // halves to the even neighbour
    }
    ++m_result.lines;
    if (field(2) != m_entered)
        return writeStrayLine(line);
    // A line keeps the file's line number, as a line written apart does.
    if (m_session->appendLine({{"stock_sn", field(3)},
                               {"item_no", field(4)},
                               {"item_name", line.name},
                               {"item_ps", line.unit},
                               {"item_p0", line.listPrice},
                               {"item_dis", line.discount},
                               {"item_q", line.quantity},
                               {"item_p", line.price},
                               {"item_s", line.amount},
                               {"item_sp", line.colour}}))
        return true;
    return fail(QStringLiteral("第 %1 行寫入資料庫失敗: %2").arg(m_lineNumber).arg(m_session->lines().lastError()));
}

bool Importer::writeStrayLine(const LineValues &line)
{
    // The product the line names, held against its delete till the run
    // commits as the orders' lines are (a delete deciding meanwhile waits
    // and then counts the line); named as the file gives it, so one not
    // stored is no refusal.
    if (!m_strayProducts.contains(field(4))) {
        const Expected<std::vector<QStringList>> held =
            holdReferenced(m_db, m_request.comp, {{QStringLiteral("item"), QStringLiteral("item_no"), {field(4)}}});
        if (!held)
            return fail(QStringLiteral("第 %1 行寫入資料庫失敗: %2").arg(m_lineNumber).arg(held.message()));
        m_strayProducts.insert(field(4));
    }
    if (!m_db.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                                  "stock_ip, item_no, item_name, item_ps, item_p0, item_dis, item_q, item_p, item_s, "
                                  "item_sp, item_sp1, item_cash, item_cash1) values (?, ?, ?, ?, 'O', ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, '', ?, ?)"),
                   {m_request.comp, m_request.kind, field(2), field(3), m_context.stockDate, m_context.stockIp,
                    field(4), line.name, line.unit, line.listPrice, line.discount, line.quantity, line.price,
                    line.amount, line.colour, m_context.currency, QString::number(m_context.rate, 'g', 15)},
                   qdb::Prepare::Reuse))
        return databaseError();
    return true;
}

bool Importer::eachRecord(QIODevice &file, const std::function<bool(const QString &line)> &take)
{
    if (!file.seek(0))
        return fail(QStringLiteral("無法讀取檔案: %1").arg(file.errorString()));
    int number = 0;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        ++number;
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        m_lineNumber = number;
        QList<qoffice::DecodeIssue> issues;
        const QString line = qoffice::decodeText(bytes, qoffice::Encoding::Big5, &issues);
        if (!issues.isEmpty()) {
            qoffice::DecodeIssue issue = issues.first();
            issue.line = number;
            return fail(qoffice::decodeIssueMessage(qoffice::Encoding::Big5, issue));
        }
        if (QStringView(line).trimmed().isEmpty())
            continue;
        if (!take(line))
            return false;
    }
    if (const auto *onDisk = qobject_cast<QFileDevice *>(&file); onDisk && onDisk->error() != QFileDevice::NoError)
        return fail(QStringLiteral("無法讀取檔案: %1").arg(file.errorString()));
    return true;
}

bool Importer::readAll(QIODevice &file)
{
    bool ok = false;
    const QVariant rate = importCurrencyRate(m_db, m_request.comp, m_request.currency, &ok);
    if (!ok)
        return databaseError();
    // A company without that currency keeps its home rate.
    m_rate = rate.isValid() && !rate.isNull() ? rate.toDouble() : 1;
    if (const std::optional<double> taxRate = textNumber(m_request.taxRate))
        m_taxRate = *taxRate;
    if (!preload(file))
        return false;
    bool orderExists = false;
    const bool read = eachRecord(file, [this, &orderExists](const QString &line) {
        m_fields = splitRecord(line);
        const QString kind = m_fields.value(0);
        if (kind == QLatin1String("A")) {
            const Step step = writeHeader();
            if (step == Step::OrderExists) {
                // The run stops there; what came before it stays (saved before the check).
                m_result.outcome = WebShopImportResult::Outcome::OrderExists;
                m_result.message = QStringLiteral("單據已經存在不可重複拋轉!");
                m_result.line = m_lineNumber;
                orderExists = true;
            }
            return step == Step::Written;
        }
        if (kind == QLatin1String("B"))
            return writeCustomer();
        if (kind == QLatin1String("C"))
            return writeLine();
        return true;
    });
    if (orderExists)
        return true;
    return read && saveOrder();
}

WebShopImportResult Importer::run(QIODevice &file)
{
    const WebShopImportContext before = m_context;
    const DocKind *kind = findDocKind(m_request.kind);
    if (!kind)
        fail(QStringLiteral("單據類別「%1」不能匯入!").arg(m_request.kind));
    else if (const Result writes = writesForLogin(m_request.comp); !writes)
        fail(writes.message());
    else
        m_session = std::make_unique<DocumentSession>(m_db, *kind);
    if (!m_session) {
        WebShopImportResult refused;
        refused.outcome = WebShopImportResult::Outcome::Failed;
        refused.message = m_error;
        return refused;
    }
    m_session->writerOptions.totalsAsGiven = true;
    m_session->writerOptions.readBack = false;
    m_session->writerOptions.namesAsGiven = true;
    m_session->writerOptions.keepLineNumbers = true;
    qdb::Transaction transaction(m_db);
    if (readAll(file) && (transaction.commit() || databaseError()))
        return m_result;
    transaction.rollback();
    m_context = before;
    WebShopImportResult failed;
    failed.outcome = WebShopImportResult::Outcome::Failed;
    failed.message = m_error + QStringLiteral("\n未轉入任何資料, 請修正檔案後再轉入。");
    failed.line = m_lineNumber;
    return failed;
}

} // namespace

WebShopImportResult importWebShopText(qdb::Connection &connection, const QByteArray &bytes,
                                      const WebShopImportRequest &request, WebShopImportContext &context)
{
    QBuffer buffer;
    buffer.setData(bytes); // shared, not copied
    buffer.open(QIODevice::ReadOnly);
    Importer importer(connection, request, context);
    return importer.run(buffer);
}

WebShopImportResult importWebShopFile(qdb::Connection &connection, const QString &path,
                                      const WebShopImportRequest &request, WebShopImportContext &context)
{
    // Read as a stream, twice: memory follows the longest record, not the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WebShopImportResult failed;
        failed.outcome = WebShopImportResult::Outcome::Failed;
        failed.message = QStringLiteral("無法讀取檔案 %1: %2\n未轉入任何資料。").arg(path, file.errorString());
        return failed;
    }
    Importer importer(connection, request, context);
    return importer.run(file);
}

} // namespace quelt
