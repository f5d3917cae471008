/*
 * A mask edit and a "日曆" button that together hold one date, either bound to a dataset field or
 * kept by the widget itself. A typed date goes through checkTyped when it is taken. A calendar day
 * is entered through the same edit, with m_entry briefly set to Chosen so that onDateEntered can
 * tell the two apart. A calendar shared with another field is hooked to this field only when this
 * field shows it.
 */
#include "master/datefield.h"

#include <QHBoxLayout>

#include "common/numbering.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"

DateField::DateField(QWidget *parent, qui::MonthCalendar *calendar) : QWidget(parent)
{
    m_edit = new qui::DBMaskEdit(QStringLiteral("!9999/99/00;1;_"), this);
    m_button = new QPushButton(QStringLiteral("日曆"), this);
    m_button->setAutoDefault(false);
    m_calendar = calendar ? calendar : new qui::MonthCalendar(this);
    setFocusProxy(m_edit);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit);
    row->addWidget(m_button);

    m_edit->checkTyped = [this](const QString &typed) { return checkTyped(typed); };
    m_edit->afterTaken = [this](const QString &text) {
        // A blank box is never reported as an entered date.
        if (onDateEntered && text != m_edit->blankText())
            onDateEntered(text, m_entry);
    };
    connect(m_button, &QPushButton::clicked, this, [this] { showCalendar(); });
    // A field with its own calendar hooks it once. A shared calendar is hooked in showCalendar, so
    // it follows the field that showed it last.
    if (!calendar)
        takeCalendarDays();
}

void DateField::takeCalendarDays()
{
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
        // Set only for the duration of enter, so the afterTaken callback it triggers reports
        // Chosen; afterwards every entry counts as typed again.
        m_entry = Entry::Chosen;
        m_edit->enter(text);
        m_entry = Entry::Typed;
    };
}

void DateField::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_edit->setDataField(dataset, fieldName);
}

QString DateField::date() const
{
    return m_edit->isBlank() ? QString() : m_edit->maskedText();
}

void DateField::setDate(const QString &date)
{
    m_edit->setMaskedText(date);
}

void DateField::showCalendar()
{
    // A shared calendar serves the field that showed it last.
    takeCalendarDays();
    // An unparsable or blank date gives an invalid QDate, which is what the calendar receives.
    m_calendar->showBeside(m_button, QDate::fromString(date(), QStringLiteral("yyyy/MM/dd")));
}

bool DateField::commit()
{
    return m_edit->commit();
}

std::optional<QString> DateField::checkTyped(const QString &typed) const
{
    // A blank box passes unchecked only when blanks are allowed; otherwise the blank text is
    // checked like any other date.
    if (m_blankAllowed && typed == m_edit->blankText())
        return typed;
    const quelt::Result checked = quelt::checkDate(typed);
    if (checked)
        return typed.trimmed();
    qui::showMessage(m_wrongDateMessage.isEmpty() ? checked.message() : m_wrongDateMessage);
    // A wrong date is replaced by today's date, not rejected, so the box always ends up holding a
    // valid date.
    return qsys::dateText(qsys::today());
}
