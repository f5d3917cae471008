#pragma once

// The copy picker ("轉單拷貝", Name "tranrec1"): lines of any earlier
// document, chosen by source kind, dates, party, product and a range of
// document numbers, to be copied into the document being edited.
//
//   const QList<SourceLine> lines = DocumentCopyPicker::pick(this, kind().word);
//
// When made it takes the party filter from `main_stock_ip`, and for the
// caller's kind "歸還", "代工" or "託工" (given by the caller, never read
// from a hand-over another window may have changed) it fixes the source kind
// ("寄賣", "代工", "託工"). No query runs until "查詢".

#include "documents/sourcelinepicker.h"

class DocumentCopyPicker : public SourceLinePicker {
public:
    /// A picker for an editor of `callerKind`.
    explicit DocumentCopyPicker(const QString &callerKind, QWidget *owner = nullptr);

    /// Shows the picker modally: the ticked lines after "轉入", none after
    /// "離開".
    static QList<SourceLine> pick(QWidget *owner, const QString &callerKind);

    QLineEdit *numberFromEdit() const { return m_numberFromEdit; }
    QLineEdit *numberToEdit() const { return m_numberToEdit; }
    QPushButton *numberFromButton() const { return m_numberFromButton; }
    QPushButton *numberToButton() const { return m_numberToButton; }

    /// "瀏覽" of a range end: the document search of the source kind.
    void browseNumber(bool from);

protected:
    void addLineConditions(QString &sql, QVariantList &values) override;

private:
    QLineEdit *m_numberFromEdit;
    QLineEdit *m_numberToEdit;
    QPushButton *m_numberFromButton;
    QPushButton *m_numberToButton;
};
