/*
 * Builds the "custoword" window on the mail-merge report definition and adds a template box, a
 * chooser and a merge button to the action row. The merge button becomes enabled once a result has
 * been shown. merge writes letters for the shown rows and keeps their paths, then asks about
 * printing only when the print right is held.
 */
#include "service/mailmergewindow.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "service/customerqueries.h"
#include "service/mailmerge.h"
#include "service/partyhandoverreport.h"
#include "shell/outputfile.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(MailMergeWindow, "custoword");

namespace {

QString chooseTemplateOnDesktop(QWidget *parent)
{
    // The dialog may change the working folder; it is put back.
    const QString folder = QDir::currentPath();
    QString path = QFileDialog::getOpenFileName(parent, QString(), folder, QStringLiteral("WORD 文件 (*.docx)"));
    QDir::setCurrent(folder);
    return path;
}

} // namespace

std::function<QString(QWidget *)> MailMergeWindow::chooseTemplateFile = chooseTemplateOnDesktop;

MailMergeWindow::MailMergeWindow(QWidget *owner) : ReportWindow(quelt::mailMergeDefinition(), owner)
{
    fillPartyLists(*this);
    m_templateEdit = new QLineEdit(client());
    m_templateEdit->setMinimumWidth(320);
    m_chooseTemplateButton = new QPushButton(QStringLiteral("選取"), client());
    m_mergeButton = new QPushButton(QStringLiteral("套印到 WORD"), client());
    m_mergeButton->setEnabled(false);
    actionRow()->addWidget(new QLabel(QStringLiteral("WORD範本"), client()));
    actionRow()->addWidget(m_templateEdit);
    actionRow()->addWidget(m_chooseTemplateButton);
    actionRow()->addWidget(m_mergeButton);
    connect(m_chooseTemplateButton, &QPushButton::clicked, this, [this] { chooseTemplate(); });
    connect(m_mergeButton, &QPushButton::clicked, this, [this] { merge(); });
}

void MailMergeWindow::resultShown()
{
    m_mergeButton->setEnabled(true);
}

void MailMergeWindow::chooseTemplate()
{
    // A cancelled dialog gives an empty path, which leaves the box as it was.
    if (const QString path = chooseTemplateFile(this); !path.isEmpty())
        m_templateEdit->setText(QDir::toNativeSeparators(path));
}

void MailMergeWindow::merge()
{
    // Nothing happens while there is no result to merge.
    if (!rows())
        return;
    // The wait cursor is scoped to the lambda, so it ends before any message box appears.
    const quelt::Expected<QStringList> letters = [this] {
        const qui::WaitCursor wait;
        return quelt::mailmerge::mergeLetters(*rows(), m_templateEdit->text(), quelt::outputFolder());
    }();
    if (!letters) {
        qui::showDataError(letters.message());
        return;
    }
    // m_letters is replaced only on success, so a failed merge leaves the previous merge's paths.
    m_letters = *letters;
    // The letters are written; printing them follows the print right.
    if (!rights().print)
        return;
    if (qui::messageBox(QStringLiteral("是否要進行列印?"), QStringLiteral("列印確認"), QMessageBox::Warning,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // A refused print shows its reason under the same title; the files sent before the failure are
    // not sent again.
    if (const quelt::Result printed = quelt::mailmerge::printFiles(m_letters); !printed)
        qui::messageBox(printed.message(), QStringLiteral("列印確認"), QMessageBox::Warning);
}
