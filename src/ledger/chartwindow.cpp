#include "ledger/chartwindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

ChartWindow::ChartWindow(QWidget *owner, const QString &name, const QString &title, const QString &copyCaption)
    : RecordWindow(owner)
{
    setObjectName(name);
    setWindowTitle(title);

    m_title = new QLabel(title, client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    qui::setBackground(m_title, main_title_color);

    m_tree = new QTreeWidget(client());
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(280);

    auto *formHolder = new QWidget(client());
    m_form = new QFormLayout(formHolder);
    m_copyButton = new QPushButton(copyCaption, client());
    m_copyButton->setObjectName(QStringLiteral("copyButton"));

    m_copyPanel = new QFrame(client());
    m_copyPanel->setObjectName(QStringLiteral("copyPanel"));
    m_copyPanel->setFrameShape(QFrame::StyledPanel);
    m_companyBox = new QComboBox(m_copyPanel);
    m_companyBox->setObjectName(QStringLiteral("companyBox"));
    m_startCopyButton = new QPushButton(QStringLiteral("開始"), m_copyPanel);
    m_startCopyButton->setObjectName(QStringLiteral("startCopyButton"));
    m_closeCopyButton = new QPushButton(QStringLiteral("關閉"), m_copyPanel);
    m_closeCopyButton->setObjectName(QStringLiteral("closeCopyButton"));
    auto *panelLayout = new QHBoxLayout(m_copyPanel);
    panelLayout->addWidget(new QLabel(QStringLiteral("選擇來源公司"), m_copyPanel));
    panelLayout->addWidget(m_companyBox, 1);
    panelLayout->addWidget(m_startCopyButton);
    panelLayout->addWidget(m_closeCopyButton);
    m_copyPanel->hide();

    auto *right = new QVBoxLayout;
    right->addWidget(formHolder);
    right->addWidget(m_copyButton, 0, Qt::AlignLeft);
    right->addWidget(m_copyPanel);
    right->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(body, 1);

    connect(m_copyButton, &QPushButton::clicked, this, [this] { showCopyPanel(); });
    connect(m_startCopyButton, &QPushButton::clicked, this, [this] { startCopy(); });
    connect(m_closeCopyButton, &QPushButton::clicked, m_copyPanel, &QWidget::hide);
}

qui::DBEdit *ChartWindow::addEdit(qdb::Dataset &dataset, const QString &field, const QString &label,
                                  const QString &name, int length)
{
    auto *edit = new qui::DBEdit(m_form->parentWidget());
    edit->setObjectName(name);
    edit->setMaxLength(length);
    edit->setDataField(&dataset, field);
    m_form->addRow(label, edit);
    return edit;
}

qui::DBComboBox *ChartWindow::addChoice(qdb::Dataset &dataset, const QString &field, const QString &label,
                                        const QString &name, const QStringList &items)
{
    auto *box = new qui::DBComboBox(m_form->parentWidget());
    box->setObjectName(name);
    box->addItems(items);
    box->setDropDownList(true);
    box->setDataField(&dataset, field);
    m_form->addRow(label, box);
    return box;
}

void ChartWindow::showCopyPanel()
{
    m_companyBox->clear();
    m_companyBox->addItems(quelt::otherCompanies(Connections::instance()->main, main_comp));
    m_copyPanel->show();
}

void ChartWindow::startCopy()
{
    const QString source = m_companyBox->currentText();
    if (source.isEmpty())
        return;
    if (!quelt::dataError(copyFrom(source)))
        return;
    rereadRows();
    rebuildTree();
    m_copyPanel->hide();
    updateActions();
}

bool ChartWindow::reread(qdb::Dataset &dataset, const QString &keyField, const QString &code)
{
    dataset.close();
    if (!dataset.open()) {
        quelt::dataError(dataset.lastError());
        return false;
    }
    if (!code.isEmpty())
        dataset.locate(keyField, {code});
    return true;
}

bool ChartWindow::confirmDelete()
{
    return qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"));
}
