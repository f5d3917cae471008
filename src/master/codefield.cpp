/*
 * Builds the shared code box with its "瀏覽" button and wires the DBEdit hooks to the subclass's
 * `lookUp`, `pick` and `tellChosen`. A typed code is trimmed and taken only when `lookUp` finds
 * it; `afterTaken` then calls `tellChosen`. `browse` sends the picked code through the same
 * `enter` path, with `m_browsing` set only for its duration.
 */
#include "master/codefield.h"

#include <QHBoxLayout>

#include "master/listrules.h"
#include "platform/ui/messages.h"

CodeField::CodeField(QWidget *parent) : QWidget(parent)
{
    m_edit = new qui::DBEdit(this);
    m_browseButton = new QPushButton(QStringLiteral("瀏覽"), this);
    m_browseButton->setAutoDefault(false);
    setFocusProxy(m_edit);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit);
    row->addWidget(m_browseButton);

    // Returning nullopt refuses the text. Otherwise the trimmed code, not the raw text, is what
    // gets written.
    m_edit->checkTyped = [this](const QString &typed) -> std::optional<QString> {
        const QString code = typed.trimmed();
        if (!lookUp(code))
            return std::nullopt;
        return code;
    };
    m_edit->afterTaken = [this](const QString &) { tellChosen(); };
    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
}

void CodeField::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_edit->setDataField(dataset, fieldName);
}

void CodeField::browse()
{
    if (const std::optional<QString> chosen = pick()) {
        m_browsing = true;
        m_edit->enter(*chosen);
        m_browsing = false;
    }
}

bool CodeField::readOne(qdb::Dataset &row, const QString &sql, const QVariantList &values,
                        const QString &unknownMessage)
{
    row.setSql(sql);
    row.setParams(values);
    if (!qui::openOrReport(row))
        return false;
    // A query that opens but finds no row is reported with the caller's message.
    if (row.isEmpty()) {
        quelt::dataError(unknownMessage);
        return false;
    }
    return true;
}
