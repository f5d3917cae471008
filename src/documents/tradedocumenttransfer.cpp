// Lines taken over from earlier documents ("單據拷貝", "單據轉入") and the
// merge of equal lines ("數量加總") of the sale and purchase editor.

#include "documents/tradedocumentwindow.h"

#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documentcopypicker.h"
#include "documents/documenteditor.h"
#include "documents/transferinpicker.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

bool TradeDocumentWindow::prepareLineInsert()
{
    if (!lines().isActive())
        return false;
    if (lines().isEditing() && !lines().post())
        return false;
    // An empty current line goes first; in a document of more than two
    // lines that stops the taking over.
    if (!lines().isEmpty() && lines().fieldByName(QStringLiteral("item_no")).asString().isEmpty()) {
        const bool stop = lines().recordCount() > 2;
        if (stop)
            qui::messageBox(QStringLiteral("產品編號不可以為空!"), quelt::Notice::captionDataError(),
                            QMessageBox::Critical);
        lines().remove();
        return !stop;
    }
    return true;
}

void TradeDocumentWindow::copyLines()
{
    if (!header().isActive() || header().isEmpty() || !lines().isActive())
        return;
    m_askColourSize = QStringLiteral("N");
    // The sale kinds hand their party over; the purchase kinds none, so no
    // party left by another window narrows the list.
    if (kind().word == quelt::kind::sale || kind().word == quelt::kind::saleReturn)
        main_stock_ip = header().fieldByName(QStringLiteral("stock_ip")).asString();
    else
        main_stock_ip.clear();
    const QList<SourceLine> chosen = DocumentCopyPicker::pick(this, kind().word);
    if (!chosen.isEmpty() && prepareLineInsert()) {
        for (const SourceLine &line : chosen) {
            if (!enterSourceLine(line, {.quantity = line.quantity, .roundPrices = true}))
                break;
        }
    }
    recomputeTotals();
    m_lineInserted = true;
    updateActions();
}

void TradeDocumentWindow::transferIn()
{
    if (!header().isActive() || header().isEmpty() || !lines().isActive())
        return;
    m_askColourSize = QStringLiteral("N");
    main_stock_type = kind().word;
    const QList<SourceLine> chosen =
        TransferInPicker::pick(this, kind().word, header().fieldByName(QStringLiteral("stock_ip")).asString());
    if (!chosen.isEmpty() && takeSourceParty(chosen) && prepareLineInsert()) {
        for (const SourceLine &line : chosen) {
            if (line.remaining <= 0)
                continue;
            if (!enterSourceLine(line, {.quantity = line.remaining, .quantityFirst = true, .roundPrices = true}))
                break;
        }
    }
    recomputeTotals();
    m_lineInserted = true;
    updateActions();
}

// A document without a party takes the party of the documents its lines
// come from, with their tax kind and rate, before the lines are priced for
// it; lines of two parties are refused.
bool TradeDocumentWindow::takeSourceParty(const QList<SourceLine> &chosen)
{
    if (!header().fieldByName(QStringLiteral("stock_ip")).asString().isEmpty())
        return true;
    std::vector<std::pair<QString, QString>> documents;
    for (const SourceLine &line : chosen)
        documents.emplace_back(line.stockType, line.stockNo);
    const std::optional<std::vector<quelt::SourceParty>> parties = session().sourceParties(documents);
    if (!parties) {
        qui::showDataError(mainDb().lastError());
        return false;
    }
    if (parties->empty())
        return true;
    if (parties->size() > 1) {
        const QString party = kind().partyType == QLatin1String("S") ? QStringLiteral("廠商") : QStringLiteral("客戶");
        qui::messageBox(QStringLiteral("轉入的明細須為同一%1, 請先選好%1再轉入!").arg(party),
                        quelt::Notice::captionDataError(), QMessageBox::Critical);
        return false;
    }
    const quelt::SourceParty &source = parties->front();
    if (!typePartyCode(source.party) || !quelt::editor::putInEdit(header()))
        return false;
    if (!source.taxKind.isEmpty())
        header().fieldByName(QStringLiteral("stock_invtype")).setValue(source.taxKind);
    if (!source.taxRate.isNull())
        header().fieldByName(QStringLiteral("stock_rate")).setValue(source.taxRate);
    return true;
}

// The session's merge (common/docdataset.h: lines merge only when they
// agree in everything they carry) writes lines, header and the purchase
// cost in one transaction and numbers the lines anew.
void TradeDocumentWindow::mergeLines()
{
    if (!header().isActive() || header().isEmpty() || mode() != Mode::Save || hasUnsavedChanges()
        || session().moneyEditing() || session().isApproved())
        return;
    m_busy = true;
    const quelt::Result merged = session().mergeLines();
    m_busy = false;
    tell(merged);
    if (merged)
        documentSaved();
    updateActions();
}
