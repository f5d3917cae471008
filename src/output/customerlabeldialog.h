#pragma once

// The address-label dialog ("客戶/廠商標籤列印", Name "Tclabel"): a list of
// customers and suppliers, one label each, printed on one of three sheets.
// The list is this login's rows of `ptemp`, emptied when the dialog opens;
// a caller may append its parties before showing it.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "master/pickedrows.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/dbgrid.h"

class CustomerLabelDialog : public QDialog {
public:
    explicit CustomerLabelDialog(QWidget *owner = nullptr);
    ~CustomerLabelDialog() override;

    static QStringList formats();
    static QString layoutOf(const QString &format);   // "rep/clabel_1.frf"; empty when unknown

    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *grid() const { return m_grid; }
    QComboBox *partyKindBox() const { return m_kindBox; }
    QComboBox *formatBox() const { return m_formatBox; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPushButton *pickButton() const { return m_pickButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *printButton() const { return m_printButton; }
    qrep::Report &report() { return m_report; }

    /// Appends one row per party (number, full name, contact, address, phone).
    void addParties(const QList<PickedParty> &parties);
    void pickParties();
    void deleteParty();
    void printLabels();
    void openDesigner();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool storeList();
    void loadLayout();
    void attachList();

    qdb::Dataset m_list;
    qrep::Report m_report;
    qui::DBGrid *m_grid = nullptr;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_formatBox = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_pickButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
