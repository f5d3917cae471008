#pragma once

// What the two label dialogs (customer and product labels) share: a title
// label in the login's label colour whose click opens the layout designer,
// the list of this login's `ptemp` rows (P00 .. P08) in a grid, written
// whole on every change, the sheet formats each with its layout, the
// pick, delete, print and close buttons, and the report that prints.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <span>

#include "platform/db/dataset.h"
#include "printing/labelrows.h"
#include "platform/report/report.h"
#include "platform/ui/dbgrid.h"

class QLayout;

class LabelListDialog : public QDialog {
public:
    /// A sheet format offered and the layout it prints ("rep/...frf").
    struct Format {
        const char *name;
        const char *layout;
    };

    ~LabelListDialog() override;

    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *grid() const { return m_grid; }
    QComboBox *formatBox() const { return m_formatBox; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPushButton *pickButton() const { return m_pickButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *printButton() const { return m_printButton; }
    qrep::Report &report() { return m_report; }

    /// Removes the list's current row.
    void deleteRow();
    /// A click on the title: the chosen format's layout in the designer.
    virtual void openDesigner() = 0;

protected:
    /// Caption and title `title`; the list's fields defined, not yet shown.
    LabelListDialog(QWidget *owner, const QString &title);

    static QStringList formatNames(std::span<const Format> formats);
    static QString layoutIn(std::span<const Format> formats, const QString &format);

    /// The editable box of the format names (created where the caller's
    /// tab order wants it).
    QComboBox *newFormatBox(const QStringList &names);
    /// The grid on the list, with `columns`.
    void showList(std::vector<qui::GridColumn> columns);
    /// Title, `top`, grid and a row of `buttons`, top to bottom; the delete
    /// button removes the current row and the close button closes.
    void arrange(QLayout *top, const QList<QPushButton *> &buttons);

    /// Runs `append` (rows added to the list) without storing each row;
    /// the caller stores the list once afterwards.
    void appendRows(const std::function<void()> &append);
    /// Writes the list as this login's `ptemp` rows, whole; false after a
    /// message when the database refuses.
    bool storeList();
    /// The layout file of `layout` ("rep/...frf") in the program folder.
    static QString layoutPath(const QString &layout);

    /// Writes the list's labels (blank positions, then each row's P02 .. P06
    /// as many times as its count P01) as this login's `ptemp1` rows; false
    /// after a message, with nothing written, when a count is no whole number.
    bool writeLabels(const QString &blanks, quelt::labels::BelowZero belowZero);
    /// Loads `layout` (kept as it was when empty) and gives it this login's labels.
    void attachLabels(const QString &layout);
    /// The prepared labels in the preview; codes the format's barcode cannot
    /// take (`numberWord` says what they are) are named first, and the user
    /// may stop.
    void previewLabels(const QString &numberWord);
    /// `layout` in the designer; nothing when empty.
    void designLayout(const QString &layout);

    void done(int result) override;

    static const QStringList &listFields();

    qdb::Dataset m_list;
    qrep::Report m_report;
    qui::DBGrid *m_grid = nullptr;
    QComboBox *m_formatBox = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_pickButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
