#pragma once

// "合併套印" (Name "custoword", C07): the company's customers or suppliers
// chosen by kind, lists, the date they were entered and a number range, and
// a .docx letter per listed party from a template (mailmerge.h) in the
// output folder, named by party number and short name. "套印到 WORD" is
// offered from the first search on; after a merge "是否要進行列印?" sends
// that merge's letters, and no others, to the printing service.

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>

#include "reports/reportwindow.h"

class MailMergeWindow final : public ReportWindow {
public:
    explicit MailMergeWindow(QWidget *owner = nullptr);

    QLineEdit *templateEdit() const { return m_templateEdit; }
    QPushButton *chooseTemplateButton() const { return m_chooseTemplateButton; }
    QPushButton *mergeButton() const { return m_mergeButton; }
    /// The letters of the last merge, in list order.
    const QStringList &letters() const { return m_letters; }

    /// "選取": a template chosen on the desktop into "WORD範本".
    void chooseTemplate();
    /// "套印到 WORD": a letter per listed party, then the print question.
    void merge();

    /// The desktop's open-file dialog (tests put their own choice here).
    static std::function<QString(QWidget *parent)> chooseTemplateFile;

protected:
    void resultShown() override;

private:
    QLineEdit *m_templateEdit;
    QPushButton *m_chooseTemplateButton;
    QPushButton *m_mergeButton;
    QStringList m_letters;
};
