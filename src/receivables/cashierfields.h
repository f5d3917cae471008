#pragma once

// What the cashier windows share on screen: a typed amount rounded by a
// currency pattern, field-named edits and lists, and the date range of a filter bar
// (a from-date picked in the calendar sets the to-date as well).

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVariantList>

#include <functional>

#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

namespace quelt::cashier {

/// The main connection the cashier windows read and write on.
qdb::Connection &db();
/// Today as the cashier rows store it, "yyyy/mm/dd".
QString todayText();

/// Takes `typed` into `amount` rounded by `pattern` ("%.2f"), the pattern
/// of the box's currency: empty text leaves it empty; a text that is no
/// number is refused with a message. Before a currency is chosen (an empty
/// pattern) the amount is kept, rounded by the company's own currency, and
/// roundToCurrency() takes it to the one chosen later.
bool takeAmount(qdb::Field &amount, const QString &typed, const QString &pattern);
/// An amount already typed rounded by the currency just chosen (`pattern`;
/// empty: the company's); an empty amount stays empty.
void roundToCurrency(qdb::Field &amount, const QString &pattern);

/// The text of `field` in the current row of `rows`.
QString fieldText(const qdb::Dataset &rows, const char *field);
/// Sets `field` in the current row of `rows`.
void setField(qdb::Dataset &rows, const char *field, const QVariant &value);

/// An edit bound to `field` of `rows` and named after the field.
qui::DBEdit *fieldEdit(qdb::Dataset &rows, const char *field, QWidget *parent);
/// A drop-down list of `items` bound to `field` of `rows` and named after
/// the field.
qui::DBComboBox *fieldChoice(qdb::Dataset &rows, const char *field, const QStringList &items, QWidget *parent);

/// A red hint line of a cashier window or picker.
QLabel *redHint(const QString &text, QWidget *parent);

/// A picker's "選取": it, a double click on the list and Enter in the list
/// all run `choose`. The caller places the button.
QPushButton *chooseButton(qui::DBGrid *list, QWidget *parent, const std::function<void()> &choose);

/// The two ends of a date filter, each blank allowed.
struct DateRange {
    DateField *from = nullptr;
    DateField *to = nullptr;

    /// Creates both fields ("fromDate", "toDate") under `parent`.
    explicit DateRange(QWidget *parent);
    /// Adds " and column >= ?" / " and column <= ?" for the ends given.
    static void restrictTo(const DateField *from, const DateField *to, const QString &column, QString &sql,
                           QVariantList &params);
};

} // namespace quelt::cashier
