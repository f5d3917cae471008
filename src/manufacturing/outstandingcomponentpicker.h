#pragma once

// The material transfer-in picker ("料件轉入", Name "tranrec3"): the
// components of manufacturing orders (`stock_itembom` under `indus_m`)
// with what is still to be received, issued or drawn by the calling slip
// kind - the component quantity less the stored slip lines of that kind
// citing the order, component and parent. Only rows with something left
// are listed, by order, parent and component. A material receipt ("進料")
// takes processing orders of its customer, an issue ("出料") subcontract
// orders of its supplier, a requisition ("領料") the kind and party the
// user chooses. The picker writes nothing.
//
//   for (const OutstandingComponent &c : OutstandingComponentPicker::pick(this, "進料", party)) ...

#include "documents/sourcelinepicker.h"

#include <QList>
#include <QString>

/// One component row as the caller takes it over.
struct OutstandingComponent {
    QString orderKind;    ///< `stock_type` of the order
    QString orderNo;      ///< `stock_no`
    QString parent;       ///< `item_no`: the order line's product
    QString component;    ///< `item_ano`
    QString name;         ///< `item_name`
    double remaining = 0; ///< `item_q2`
};

class OutstandingComponentPicker : public SourceLinePicker {
public:
    /// `callerKind`: "進料", "出料" or "領料"; `party`: the slip's party
    /// (empty: none). Both dates are today; the list is read by query().
    OutstandingComponentPicker(const QString &callerKind, const QString &party, QWidget *owner = nullptr);

    /// Shows the picker modally: the ticked rows after "轉入", none after "離開".
    static QList<OutstandingComponent> pick(QWidget *owner, const QString &callerKind, const QString &party);

    /// The ticked rows in list order.
    QList<OutstandingComponent> tickedComponents();
    /// "來源單別" changed by the user: a production order has no party.
    void sourceKindChanged();

protected:
    QString linesStatement(QVariantList &values) override;
    void linesRead() override;

private:
    void lockParty(bool locked);

    QString m_callerKind;
};
