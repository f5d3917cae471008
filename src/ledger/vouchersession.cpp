/*
 * Holds one company's voucher header and its lines as two datasets that keep edits in memory, and
 * reopens both together through openWhere, which every reader here goes through. openWhere reads
 * the header first, then readLines keys the lines on the header's number, and both are snapshotted
 * into m_shown. save, remove and setApproval later hand that snapshot, with the shown number, to
 * the writer so it can check the stored voucher against what was read. Each write is made through
 * a fresh VoucherWriter on the same connection.
 */
#include "ledger/vouchersession.h"

#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"

namespace quelt {

VoucherSession::VoucherSession(qdb::Connection &connection, const QString &comp)
    : m_connection(connection), m_comp(comp), m_header(&connection), m_lines(&connection)
{
    m_header.setName(QStringLiteral("finm_adoq"));
    m_header.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("find_adoq"));
    m_lines.setCachedUpdates(true);
}

Expected<bool> VoucherSession::openWhere(const QString &where, const QVariantList &values, const QString &order)
{
    // The lines close first because their query is keyed on the header's number, which the new
    // header read replaces.
    m_lines.close();
    m_header.close();
    // `top 1` keeps only the first match in `order`, so `where` must begin with " and" and its
    // values bind after comp; e.g. open("V1") binds {comp, "V1"} to "... comp = ? and finm_no = ?
    // order by finm_no".
    m_header.setSql(QStringLiteral("select top 1 * from fincm where comp = ?") + where + QStringLiteral(" order by ")
                    + order);
    m_header.setParams(QVariantList{m_comp} + values);
    if (!m_header.open())
        return Result::refused(m_header.lastError());
    if (Result read = readLines(); !read)
        return read;
    // Taken only after both reads succeed, so it matches what the windows show.
    m_shown = {ShownRows::of(m_header), ShownRows::of(m_lines)};
    // A header query that matched nothing still succeeds: lines are read for an empty number and
    // the answer is false.
    return !m_header.isEmpty();
}

Expected<bool> VoucherSession::open(const QString &number)
{
    return openWhere(QStringLiteral(" and finm_no = ?"), {number}, QStringLiteral("finm_no"));
}

Expected<bool> VoucherSession::openLatest()
{
    return openWhere(QStringLiteral(" and finm_no <> ?"), {kOpeningVoucherNumber}, QStringLiteral("finm_no desc"));
}

Expected<bool> VoucherSession::openHighest()
{
    return openWhere(QString(), {}, QStringLiteral("finm_no desc"));
}

Expected<bool> VoucherSession::browse(bool forward)
{
    // Read before moving, since openWhere replaces the header that shownNumber reads.
    const QString number = shownNumber();
    Expected<bool> moved =
        forward ? openWhere(QStringLiteral(" and finm_no > ?"), {number}, QStringLiteral("finm_no"))
                : openWhere(QStringLiteral(" and finm_no < ?"), {number}, QStringLiteral("finm_no desc"));
    // A failed read or a found neighbour returns as it is; only "none found" goes on to restore
    // the voucher that was shown.
    if (!moved || *moved)
        return moved;
    // The empty neighbour query left nothing shown, so the original number is read again; its
    // success still answers false, meaning no move.
    Expected<bool> again = open(number);
    if (!again)
        return again;
    return false;
}

Result VoucherSession::startNew(const std::function<void(qdb::Dataset &header)> &fill)
{
    // `1 = 0` opens an empty header of the right shape, so append inserts into a clean set.
    if (const Expected<bool> none = openWhere(QStringLiteral(" and 1 = 0"), {}, QStringLiteral("finm_no")); !none)
        return none.result();
    if (!m_header.append())
        return Result::refused(m_header.lastError());
    // `fill` runs before readLines so the lines are keyed on whatever number `fill` set.
    fill(m_header);
    if (Result read = readLines(); !read)
        return read;
    // The baseline untouchedNew compares the header against.
    m_newValues = rowValues(m_header);
    return {};
}

Result VoucherSession::readLines()
{
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from fincd where comp = ? and find_no = ? order by find_sn"));
    m_lines.setParams({m_comp, shownNumber()});
    if (!m_lines.open())
        return Result::refused(m_lines.lastError());
    // New lines continue after the highest stored one; e.g. with lines up to 3 read, the next
    // appended gets 4.
    m_lineCounter = highestLineNumber(m_lines);
    // The number is read when a line is appended, so a renumber made before that reaches the new
    // line.
    m_lines.onNewRecord = [this](qdb::Dataset &ds) { startVoucherLine(ds, m_header, shownNumber(), ++m_lineCounter); };
    return {};
}

QString VoucherSession::shownNumber() const
{
    return headerText("finm_no");
}

QString VoucherSession::headerText(const char *name) const
{
    return m_header.isActive() && !m_header.isEmpty() ? m_header.fieldByName(QString::fromLatin1(name)).asString()
                                                      : QString();
}

bool VoucherSession::isNew() const
{
    return m_header.state() == qdb::DatasetState::Insert;
}

bool VoucherSession::isEdited() const
{
    return (m_header.isActive() && m_header.isEditing())
           || (m_lines.isActive() && (m_lines.isEditing() || m_lines.hasPendingChanges()));
}

bool VoucherSession::untouchedNew() const
{
    return isNew() && m_lines.isActive() && m_lines.isEmpty() && !m_lines.hasPendingChanges()
           && sameRowValues(m_header, m_newValues);
}

Result VoucherSession::renumber()
{
    // Numbered from the header's date; a failed lookup leaves finm_no as it was.
    const Expected<QString> next = nextVoucherNumber(m_connection, m_comp, headerText("finm_dat"));
    if (!next)
        return next.result();
    // The lines take the header's number when they are written.
    m_header.fieldByName(QStringLiteral("finm_no")).setAsString(*next);
    return {};
}

Voucher VoucherSession::voucher() const
{
    Voucher v;
    v.comp = m_comp;
    v.number = headerText("finm_no");
    v.date = headerText("finm_dat");
    v.kind = headerText("finm_type");
    v.currency = headerText("finm_cur");
    v.rate = m_header.fieldByName(QStringLiteral("finm_num")).asDouble();
    v.pattern = headerText("finm_for");
    v.summary = headerText("finm_pre");
    v.enteredOn = headerText("finm_dat2");
    v.user = headerText("finm_user");
    v.memo1 = headerText("finm_memo1");
    v.memo2 = headerText("finm_memo2");
    v.memo3 = headerText("finm_memo3");
    v.savedBy = headerText("finm_save");
    v.savedOn = headerText("finm_savetime");
    v.approvedBy = headerText("finm_lock");
    v.approvedOn = headerText("finm_locktime");
    // Walking the lines moves their cursor only; nothing of them changes.
    auto &lines = const_cast<qdb::Dataset &>(m_lines);
    // Leaves the lines' cursor past the last row.
    for (lines.first(); !lines.eof(); lines.next())
        v.lines.push_back(voucherLineOf(lines));
    return v;
}

Result VoucherSession::save(Voucher &voucher, bool *renumbered)
{
    if (Result prepared = prepareEnteredVoucher(voucher); !prepared)
        return prepared;
    for (VoucherLine &line : voucher.lines)
        line.accountFrom = VoucherLine::Account::Typed; // checked as it was typed
    // New vouchers are added (`renumbered` tells of a changed number); stored ones are replaced
    // only as voucher entry's ShownVoucher over m_shown allows.
    return isNew() ? addVoucher(voucher, renumbered) : replaceVoucher(voucher, ShownVoucher::inEntry(&m_shown));
}

Result VoucherSession::remove(const ShownVoucher &shown)
{
    return deleteVoucher(shownNumber(), shown);
}

Result VoucherSession::setApproval(const QString &by, const QString &on)
{
    return VoucherWriter(m_connection).setApproval(m_comp, shownNumber(), by, on, m_shown);
}

Result VoucherSession::addVoucher(Voucher &voucher, bool *renumbered,
                                  const std::function<Result(const QString &number)> &alongside)
{
    // The writer is built per call; the session keeps no writer state.
    return VoucherWriter(m_connection).addVoucher(voucher, renumbered, alongside);
}

Result VoucherSession::replaceVoucher(Voucher &voucher, const ShownVoucher &shown)
{
    return VoucherWriter(m_connection).replaceVoucher(voucher, shown);
}

Result VoucherSession::deleteVoucher(const QString &number, const ShownVoucher &shown)
{
    return VoucherWriter(m_connection).deleteVoucher(m_comp, number, shown);
}

} // namespace quelt
