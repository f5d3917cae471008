#pragma once

// What the asset slip windows share (change slips, revaluation and
// devaluation slips): the company's slips in a read-only list, the current
// one below with its date and "日曆", its number with the slip "瀏覽", its
// asset with the asset "瀏覽", the saving user and reviewer, and the memo.
// Entry is held in plain controls, never written through the list: only a
// new slip takes its date, number, asset and own values; a stored slip keeps
// only its memo editable; "審核" blocks save and delete until "解瑣". A day
// chosen in the calendar renumbers a new slip, a typed date does not.
// Each kind gives its rules and its own fields:
//
//   class AssetChangeWindow final : public AssetSlipWindow {
//       quelt::Result openSlips(const QString &text) override { ... openChangeSlips ... }
//       ...
//   };
//   AssetChangeWindow::AssetChangeWindow(QWidget *owner) : AssetSlipWindow(owner, {...}) { ...; start(); }

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/numbering.h"
#include "common/result.h"
#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

#include <optional>

class AssetSlipWindow : public RecordWindow {
public:
    qdb::Dataset &slips() { return m_slips; }
    qrep::Report &report() { return m_report; }
    DateField *dateField() const { return m_dateField; }
    QLineEdit *dateEdit() const { return m_dateField->edit(); }
    QLineEdit *numberEdit() const { return m_numberEdit; }
    QLineEdit *assetEdit() const { return m_assetEdit; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QPushButton *assetButton() const { return m_assetButton; }
    QPushButton *slipButton() const { return m_slipButton; }
    QPlainTextEdit *memoEdit() const { return m_memoEdit; }

    void search(const QString &text) override;
    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void print() override;
    void approve() override;
    void withdrawApproval() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;
    bool confirmLeave() override;

    /// A typed asset number: the register's values, or "財產不存在!".
    void takeTypedAsset();
    /// The asset "瀏覽": an asset from the asset lookup.
    void pickAsset();
    /// The slip "瀏覽": the slip lookup, then the slips it leads to.
    void browseSlips();

protected:
    /// The columns of a slip table the shared fields show.
    struct Columns {
        QString number; // change_no / re_no
        QString date;   // change_data / re_data
        QString memo;   // for_memo / re_memo
        QString layout; // the print layout, under rep/
    };
    AssetSlipWindow(QWidget *owner, Columns columns);
    /// The second phase of setting up, after the kind laid out its fields:
    /// the list read, a new slip started when it is empty.
    void start();

    /// The detail form: rows 0 and 1 hold date, number and asset; a kind
    /// puts its own fields from row 2 on, before finishForm().
    QGridLayout *detailForm() const { return m_form; }
    QWidget *detailArea() const { return m_detail; }
    /// A line edit and a "瀏覽" button of the detail area, named `name`.
    QLineEdit *detailEdit(const char *name) const;
    QPushButton *browseButton(const char *name) const;
    /// Puts the stamps and the memo under the kind's rows.
    void finishForm(int row, const QString &memoCaption);
    StripedGrid *slipGrid() const { return m_grid; }
    /// A text column of the current slip; empty without one.
    QString text(const QString &field) const;
    QString text(const char *field) const { return text(QString::fromLatin1(field)); }
    bool isFresh() const { return m_fresh; }
    bool isShowing() const { return m_showing; }
    /// Lists the slips again and moves to `number`.
    void reopen(const QString &number, const QString &text = QString());

    // What each kind does: its rules and its own fields.
    virtual quelt::Result openSlips(const QString &text) = 0;
    virtual quelt::Expected<QString> proposeNumber(const QString &date) = 0;
    virtual quelt::Expected<quelt::NumberClaim> saveNewSlip(const QString &date, const QString &number,
                                                            const QString &asset, const QString &memo) = 0;
    virtual quelt::Result saveMemo(const QString &number, const QString &memo) = 0;
    virtual quelt::Result deleteSlip(const QString &number) = 0;
    virtual quelt::Result writeApproval(const QString &number, const QString &by, const QString &on) = 0;
    virtual quelt::Result openPrinted(qdb::Dataset &printed, const QString &number) = 0;
    /// The slip lookup; the slip chosen, after the list was read for it.
    virtual std::optional<QString> lookUpSlips() = 0;
    /// Reads asset `number` from the register and shows what a new slip
    /// copies of it; an empty number clears them.
    virtual quelt::Result showAsset(const QString &number) = 0;
    /// Shows the kind's own fields of the current slip (or clears them for a new one).
    virtual void showOwnFields(bool fresh) = 0;
    /// Locks the kind's own fields unless a new slip is entered.
    virtual void lockOwnFields(bool fresh) = 0;
    /// Values the layout reads besides the slip.
    virtual void prepareReport() {}

private:
    void showSlip();
    void lockFields();
    void stampApproval(const QString &by, const QString &on);

    Columns m_columns;
    qdb::Dataset m_slips;
    qdb::Dataset m_printed;
    qrep::Report m_report;
    bool m_fresh = false;
    bool m_edited = false;
    bool m_showing = false;
    QWidget *m_detail;
    QGridLayout *m_form;
    DateField *m_dateField;
    QLineEdit *m_numberEdit;
    QLineEdit *m_assetEdit;
    QLabel *m_nameLabel;
    QPushButton *m_assetButton;
    QPushButton *m_slipButton;
    QLabel *m_stampsLabel;
    QPlainTextEdit *m_memoEdit;
    StripedGrid *m_grid;
};
