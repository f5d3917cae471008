#pragma once

// What PartyField and ProductField share: a code box with "瀏覽" beside it,
// bound to a field of a dataset or holding a code of its own. A code typed
// into the box is looked up when the box is left; an unknown one is refused
// in a "資料錯誤" box and the code before comes back. "瀏覽" opens the
// picker. Either way the row is handed to the subclass's callback after the
// code was taken (into the field when bound).

#include <QPushButton>
#include <QWidget>

#include "platform/ui/dbcontrols.h"

#include <optional>

class CodeField : public QWidget {
public:
    /// Shows and writes `fieldName` of `dataset`; unbound the box keeps its own code.
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);

    /// The code shown.
    QString code() const { return m_edit->text().trimmed(); }
    /// Shows a code without looking it up (an unbound field's starting value).
    void setCode(const QString &code) { m_edit->setText(code); }

    qui::DBEdit *codeEdit() const { return m_edit; }
    QPushButton *browseButton() const { return m_browseButton; }

    /// Takes what was typed now (leaving the box and Enter do it too);
    /// false when the code is unknown or the bound field refused it.
    bool commit() { return m_edit->commit(); }
    /// "瀏覽": the picker; a row chosen is taken as a typed code would be.
    void browse();
    /// True while a choice of "瀏覽" is being written (a typed code is not).
    bool browsing() const { return m_browsing; }

protected:
    explicit CodeField(QWidget *parent);

    /// Looks a typed code up and keeps its row; false after telling why.
    virtual bool lookUp(const QString &code) = 0;
    /// Shows the picker and keeps the row chosen; its code, or nothing.
    virtual std::optional<QString> pick() = 0;
    /// Hands the kept row to the callback.
    virtual void tellChosen() = 0;

    /// Reads the one row `sql` finds into `row`; false after telling why:
    /// the read's error, or `unknownMessage` when there is no such row.
    static bool readOne(qdb::Dataset &row, const QString &sql, const QVariantList &values,
                        const QString &unknownMessage);

private:
    qui::DBEdit *m_edit;
    QPushButton *m_browseButton;
    bool m_browsing = false;
};
