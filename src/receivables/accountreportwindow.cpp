/*
 * Gives the account reports their window and the company note box. AccountReportWindow answers the
 * report variables ar, ar1, ap1 and cusno from the filters' text and passes every other name on to
 * the frame. CompanyNoteField loads the note for its column from the main connection when it is
 * built and starts with saving off. Its text is written back only through save(), and only after
 * setSaveAllowed(true).
 */
#include "receivables/accountreportwindow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/ui/messages.h"
#include "shell/connections.h"

AccountReportWindow::AccountReportWindow(quelt::ReportDefinition definition, QWidget *owner)
    : ReportWindow(std::move(definition), owner)
{}

bool AccountReportWindow::payable() const
{
    // Any side text other than 應付 counts as receivable, a blank one included.
    return filterText(QStringLiteral("side")) == quelt::kPayableSide;
}

QVariant AccountReportWindow::reportValue(const QString &name) const
{
    // Names are compared lower-cased, so "AR" and "ar" give the same answer.
    const QString key = name.toLower();
    if (key == QLatin1String("ar") || key == QLatin1String("ar1"))
        return !payable();
    if (key == QLatin1String("ap1"))
        return payable();
    if (key == QLatin1String("cusno"))
        return filterText(QStringLiteral("cus1"));
    return ReportWindow::reportValue(name);
}

CompanyNoteField::CompanyNoteField(const QString &column, QWidget *parent)
    : QWidget(parent), m_column(column), m_edit(new QLineEdit(this)),
      m_saveButton(new QPushButton(QStringLiteral("存檔"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("注意事項"), this));
    m_edit->setObjectName(QStringLiteral("note"));
    m_edit->setMaxLength(255);
    m_edit->setText(quelt::companyNote(mainDb(), m_column));
    row->addWidget(m_edit, 1);
    row->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Saving starts off, so the window has to grant the right.
    setSaveAllowed(false);
}

void CompanyNoteField::setSaveAllowed(bool allowed)
{
    m_saveAllowed = allowed;
    m_saveButton->setEnabled(allowed);
}

void CompanyNoteField::save()
{
    // save() is public, so it checks the right itself as well as the button being disabled.
    if (!m_saveAllowed)
        return;
    if (const quelt::Result saved = quelt::saveCompanyNote(mainDb(), m_column, m_edit->text()); !saved)
        qui::showDataError(saved.message());
}
