#pragma once

// "發票設定" (Name "inv_set"): the invoice number rolls of a company by
// Taiwanese year, two-month period and kind. Generates a run of numbers,
// lists a roll, clears a period whose numbers are all unused and voids a
// number. Every change is written at once. Opened by the invoice dialog on
// the year and month of the document being invoiced.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"

class StripedGrid;

// The year and month handed over by the invoice dialog (decimal year
// "97", month "01".."12"); read when the dialog is made.
extern QString inv_rep_year;
extern QString inv_rep_month;

class InvoiceRollsDialog : public QDialog {
public:
    /// Opens on `year` and the period of `month`; an empty roll is said
    /// unless `sayEmptyRoll` is false (the opener has said so).
    InvoiceRollsDialog(const QString &year, const QString &month, QWidget *owner = nullptr, bool sayEmptyRoll = true);
    /// Made by Name: takes inv_rep_year and inv_rep_month.
    explicit InvoiceRollsDialog(QWidget *owner = nullptr);

    /// Shows the dialog modally on a year and month.
    static void editRolls(QWidget *owner, const QString &year, const QString &month, bool sayEmptyRoll = true);

    void generate();    // "產生發票"
    void listRoll();    // "發票查詢"
    void clearPeriod(); // "清除發票"
    void voidNumber();  // "發票作廢"

    QComboBox *yearBox() const { return m_yearBox; }
    QComboBox *periodBox() const { return m_periodBox; }
    QComboBox *kindBox() const { return m_kindBox; }
    QLineEdit *startEdit() const { return m_startEdit; }
    QLineEdit *countEdit() const { return m_countEdit; }
    QPushButton *generateButton() const { return m_generateButton; }
    QPushButton *listButton() const { return m_listButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *voidButton() const { return m_voidButton; }
    qdb::Dataset &roll() { return m_roll; }
    qui::DBGrid *grid() const { return m_grid; }

private:
    void build();
    void openOn(const QString &year, const QString &month, bool sayEmptyRoll);
    /// The period of the period box: its first two characters.
    QString period() const;
    bool readRoll();
    void warn(const QString &text, QWidget *focus);

    qdb::Dataset m_roll;
    QComboBox *m_yearBox = nullptr;
    QComboBox *m_periodBox = nullptr;
    QComboBox *m_kindBox = nullptr;
    QLineEdit *m_startEdit = nullptr;
    QLineEdit *m_countEdit = nullptr;
    QPushButton *m_generateButton = nullptr;
    QPushButton *m_listButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_voidButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    qui::DBGrid *m_grid = nullptr;
};
