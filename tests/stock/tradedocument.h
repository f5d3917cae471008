#pragma once

// Another clerk's sale or purchase, saved through the program's own document
// session on that clerk's connection: one line of a product (and colour)
// from a warehouse, drawn on a consignment when one is named.

#include "common/docdataset.h"
#include "common/dockind.h"
#include "common/linerules.h"
#include "common/result.h"
#include "documents/documentsession.h"

#include <QString>

namespace qtest {

struct TradeLine {
    QString item;
    double quantity = 0;
    QString colour;
    QString sourceKind; ///< `srec_type`: the consignment drawn on, if any
    QString sourceNo;   ///< `srec_no`
};

/// Saves a new document of `kind` ("銷貨", "進貨") for `party` in `store`
/// with `line`; the save's outcome.
inline quelt::Result saveTradeDocument(qdb::Connection &db, const QString &kind, const QString &party,
                                       const QString &store, const TradeLine &line)
{
    quelt::DocumentSession session(db, *quelt::findDocKind(kind));
    if (quelt::Result added = session.addNew(); !added)
        return added;
    session.header().fieldByName(QStringLiteral("stock_ip")).setValue(party);
    session.header().fieldByName(QStringLiteral("stock_store")).setValue(store);
    if (!session.lines().append())
        return quelt::Result::refused(session.lines().lastError());
    quelt::LineValues values = quelt::readLine(session.lines());
    values.item_no = line.item;
    values.item_sp = line.colour;
    values.item_name = QStringLiteral("螺絲");
    quelt::typePrice(values, session.lineRules(), QStringLiteral("50"));
    quelt::typeQuantity(values, session.lineRules(), QString::number(line.quantity));
    if (!quelt::writeLine(session.lines(), values))
        return quelt::Result::refused(session.lines().lastError());
    session.lines().fieldByName(QStringLiteral("srec_type")).setValue(line.sourceKind);
    session.lines().fieldByName(QStringLiteral("srec_no")).setValue(line.sourceNo);
    if (!session.lines().post())
        return quelt::Result::refused(session.lines().lastError());
    return session.save().result;
}

} // namespace qtest
