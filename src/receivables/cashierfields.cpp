/*
 * Gives the cashier windows their shared screen helpers: the main connection and today's date
 * text, amount entry rounded by a currency pattern, edits and drop-down lists bound to a dataset
 * field and named after it, a picker's choose wiring, and a from/to date pair. takeAmount and
 * roundToCurrency both go through amountPattern, which falls back from the currency's pattern to
 * the company's home currency pattern and then to the company amount format. An amount typed
 * before a currency is chosen is therefore rounded once on entry and again by roundToCurrency when
 * the pattern becomes known.
 */
#include "receivables/cashierfields.h"

#include <QKeyEvent>

#include "common/currencyrows.h"
#include "common/dbread.h"
#include "common/documentfilter.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "master/listrules.h"
#include "master/searchlist.h"
#include "platform/ui/style.h"
#include "platform/sys/clock.h"
#include "shell/connections.h"

namespace quelt::cashier {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

QString todayText()
{
    return qsys::dateText(qsys::today());
}

namespace {

// The pattern amounts are rounded by: the currency's, else the company's
// accounting currency's, else the company's amount format.
QString amountPattern(const QString &currencyPattern)
{
    // A blank or whitespace-only pattern counts as none and falls through to the company's
    // patterns.
    if (!currencyPattern.trimmed().isEmpty())
        return currencyPattern;
    // The home currency and its stored pattern are read from the main connection anew on every
    // call.
    const QString home = storedCurrencyPattern(db(), main_comp, homeCurrency(db(), main_comp));
    return home.trimmed().isEmpty() ? main_amt_fmt : home;
}

} // namespace

bool takeAmount(qdb::Field &amount, const QString &typed, const QString &pattern)
{
    // Empty text stores a null rather than zero, so roundToCurrency later leaves the amount empty.
    if (typed.trimmed().isEmpty())
        return amount.setValue(QVariant());
    bool ok = false;
    const double value = typedNumber(typed, &ok, true);
    // On a text that is no number the field keeps its old value, and false tells the caller the
    // entry was refused.
    if (!ok) {
        dataError(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(typed));
        return false;
    }
    return amount.setValue(roundFmt(amountPattern(pattern), value));
}

void roundToCurrency(qdb::Field &amount, const QString &pattern)
{
    // A null amount stays null instead of becoming a rounded zero.
    if (amount.isNull())
        return;
    const double rounded = roundFmt(amountPattern(pattern), amount.asDouble());
    // The field is written only when rounding changed the value, so an amount already rounded
    // raises no field change.
    if (rounded != amount.asDouble())
        amount.setValue(rounded);
}

QString fieldText(const qdb::Dataset &rows, const char *field)
{
    return rows.fieldByName(QString::fromLatin1(field)).asString();
}

void setField(qdb::Dataset &rows, const char *field, const QVariant &value)
{
    rows.fieldByName(QString::fromLatin1(field)).setValue(value);
}

qui::DBEdit *fieldEdit(qdb::Dataset &rows, const char *field, QWidget *parent)
{
    auto *edit = new qui::DBEdit(parent);
    edit->setObjectName(QString::fromLatin1(field));
    edit->setDataField(&rows, QString::fromLatin1(field));
    return edit;
}

qui::DBComboBox *fieldChoice(qdb::Dataset &rows, const char *field, const QStringList &items, QWidget *parent)
{
    auto *choice = new qui::DBComboBox(parent);
    choice->setObjectName(QString::fromLatin1(field));
    choice->setDropDownList(true);
    choice->addItems(items);
    choice->setDataField(&rows, QString::fromLatin1(field));
    return choice;
}

QLabel *redHint(const QString &text, QWidget *parent)
{
    auto *hint = new QLabel(text, parent);
    hint->setStyleSheet(QStringLiteral("color: red"));
    return hint;
}

QPushButton *chooseButton(qui::DBGrid *list, QWidget *parent, const std::function<void()> &choose)
{
    list->onDoubleClicked = choose;
    // Only Return and Enter run `choose`; every other key returns false and is left to the list.
    list->onKeyPress = [choose](QKeyEvent *event) {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return false;
        choose();
        return true;
    };
    auto *button = new QPushButton(QStringLiteral("選取"), parent);
    button->setObjectName(QStringLiteral("chooseButton"));
    // Not auto-default, so the button does not become the default button merely by taking focus.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, parent, choose);
    return button;
}

DateRange::DateRange(QWidget *parent) : from(new DateField(parent)), to(new DateField(parent))
{
    from->setObjectName(QStringLiteral("fromDate"));
    from->setBlankAllowed(true);
    to->setObjectName(QStringLiteral("toDate"));
    to->setBlankAllowed(true);
    // The to-field pointer is captured by value rather than through `this`, so the callback does
    // not depend on where the DateRange value itself lives.
    DateField *end = to;
    from->onDateEntered = [end](const QString &day, DateField::Entry how) {
        // Only a day chosen in the calendar is copied; a day typed into the from-field leaves the
        // to-date alone.
        if (how == DateField::Entry::Chosen)
            end->setDate(day);
    };
}

void DateRange::restrictTo(const DateField *from, const DateField *to, const QString &column, QString &sql,
                           QVariantList &params)
{
    // A static helper that takes the two fields as arguments; blank dates are passed straight to
    // addRange.
    addRange(sql, params, column, from->date(), to->date());
}

} // namespace quelt::cashier
