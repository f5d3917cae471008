/*
 * Wires the rate box's two hooks. checkTyped parses typed text with quelt::typeRate; if that
 * fails, it shows the notice and refuses the text. afterTaken parses the accepted text again and
 * hands the rate to onRateEntered when one is set.
 */
#include "master/ratefield.h"

#include "common/documenttotals.h"
#include "platform/ui/messages.h"

RateField::RateField(QWidget *parent) : qui::DBEdit(parent)
{
    checkTyped = [](const QString &typed) -> std::optional<QString> {
        quelt::Notice notice;
        const std::optional<double> rate = quelt::typeRate(typed, &notice);
        if (!rate) {
            qui::messageBox(notice.text, notice.caption, QMessageBox::Critical);
            return std::nullopt;
        }
        // The returned text is what the box keeps: for example, 32.5 becomes "32.5", with no
        // trailing zeros.
        return QString::number(*rate, 'g', 15);
    };
    afterTaken = [this](const QString &text) {
        if (const std::optional<double> taken = quelt::typeRate(text); taken && onRateEntered)
            onRateEntered(*taken);
    };
}

std::optional<double> RateField::rate() const
{
    return quelt::typeRate(text());
}
