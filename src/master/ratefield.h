#pragma once

// The currency rate box: a typed rate goes through quelt::typeRate (a number
// above 0, kept to two places); a refused one is told in its notice's box
// ("匯率必須大於0!") and the rate before comes back. Bound to a field or
// holding a rate of its own; onRateEntered receives each rate taken, where
// an editor reprices its lines.
//
//   m_rateField = new RateField(area);
//   m_rateField->setDataField(&m_header, QStringLiteral("stock_cash1"));
//   m_rateField->onRateEntered = [this](double rate) { reprice(rate); };

#include "platform/ui/dbcontrols.h"

#include <functional>
#include <optional>

class RateField : public qui::DBEdit {
public:
    explicit RateField(QWidget *parent = nullptr);

    /// The rate shown; nothing while the box holds no rate above 0.
    std::optional<double> rate() const;

    std::function<void(double rate)> onRateEntered;
};
