#pragma once

// Customers ("客戶資料", Name "cusinput", program code B01) and suppliers
// ("廠商資料", Name "cusinput_2", B03): one window for both kinds. The
// company's parties of the kind in a list at the top, the current party on
// tabbed pages below: the record, its contacts, its invoice and delivery
// addresses, its talk history, its documents and two memos. "存檔" writes
// the party with its talks, contacts and addresses in one transaction; a
// refused write keeps everything typed.
//
// Tools around the record: copying a party to a new number or a number range
// from another company, a spreadsheet export of the list, the web map of an
// address, the SMS hand-over, the customer labels and the editor of each of
// the party's documents.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "common/result.h"
#include "master/ownedwindows.h"
#include "master/partyrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/mask.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class PartyWindow final : public RecordWindow {
public:
    PartyWindow(quelt::PartyKind kind, QWidget *owner = nullptr);
    ~PartyWindow() override;

    quelt::PartyKind kind() const { return m_kind; }

    // --- the data, for the tests and the pickers
    qdb::Dataset &parties() { return m_parties; }
    qdb::Dataset &contacts() { return m_contacts; }
    qdb::Dataset &addresses() { return m_addresses; }
    qdb::Dataset &talks() { return m_talks; }
    qdb::Dataset &documents() { return m_documents; }
    /// The number the next talk row gets.
    int nextTalkNumber() const { return m_lastTalkNumber + 1; }

    // --- controls
    qui::DBGrid *list() const { return m_list->grid(); }
    QTabWidget *pages() const { return m_pages; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBEdit *fullNameEdit() const { return m_fullNameEdit; }
    qui::DBEdit *shortNameEdit() const { return m_shortNameEdit; }
    QComboBox *taxKindBox() const { return m_taxKindBox; }
    qui::DBEdit *taxRateEdit() const { return m_taxRateEdit; }
    QComboBox *columnBox() const { return m_columnBox; }
    QLineEdit *columnSearchEdit() const { return m_columnSearchEdit; }
    QPushButton *columnSearchButton() const { return m_columnSearchButton; }
    QToolButton *exportButton() const { return m_exportButton; }
    QToolButton *copyButton() const { return m_copyButton; }
    QFrame *copyPanel() const { return m_copyPanel; }
    QLineEdit *copyFromEdit() const { return m_copyFromEdit; }
    QLineEdit *copyToEdit() const { return m_copyToEdit; }
    QComboBox *copyCompanyBox() const { return m_copyCompanyBox; }
    QLineEdit *rangeFirstEdit() const { return m_rangeFirstEdit; }
    QLineEdit *rangeLastEdit() const { return m_rangeLastEdit; }
    QComboBox *documentGroupBox() const { return m_documentGroupBox; }
    qui::MaskEdit *documentsFromEdit() const { return m_documentsFromEdit; }
    qui::MaskEdit *documentsToEdit() const { return m_documentsToEdit; }
    QPushButton *openDocumentButton() const { return m_openDocumentButton; }
    qui::MaskEdit *talksFromEdit() const { return m_talksFromEdit; }
    qui::MaskEdit *talksToEdit() const { return m_talksToEdit; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    // --- the toolbar's actions
    void updateActions() override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void print() override;
    void search(const QString &text) override;
    void reload() override;

    // --- the list
    /// "查詢": the parties whose column chosen in the column box holds the
    /// typed text.
    void searchColumn();
    /// A title click on the list.
    void sortList(int column);

    // --- contacts, addresses, talks
    void addContact();
    void deleteContact();
    void addAddress();
    void deleteAddress();
    void addTalk();
    void deleteTalk();
    /// The talks of the period in the two period boxes, by date.
    void filterTalks();

    // --- record tools
    /// The address wizard for the contact address ("cus_add") or the
    /// delivery address ("cus_add1"); its result goes into the record.
    void pickAddress(const QString &field);
    /// The web map of the contact or delivery address.
    void showMap(const QString &field);
    void writeMail();
    void openWebSite();
    /// Hands the main contact and mobile number to the SMS wizard.
    void sendSms();
    /// Shows the calendar for a date target beside its button.
    enum class DateTarget { RecordDate, TalkDate, DocumentPeriod, DocumentPeriodEnd, TalkPeriod, TalkPeriodEnd };
    void showCalendar(DateTarget target, QWidget *button = nullptr);

    // --- documents
    /// "查詢" of the page "交易查詢".
    void listDocuments();
    /// "調閱單據": the current document in its own editor.
    void openDocument();

    // --- copies and export
    void showCopyPanel();
    /// "單筆拷貝" within the company.
    void copyOne();
    /// "多筆拷貝" from the company of the copy panel's company box.
    void copyRange();
    /// "匯出 EXCEL": the list to a workbook in the temp folder, then opened.
    void exportList();
    /// The workbook exportList() writes.
    static QString exportPath();

    /// The fields of the list's columns in order: the column search offers
    /// the first thirteen, the export writes all sixteen.
    static const QStringList &listFields();
    static const QStringList &listCaptions();

private:
    void buildRecordPage(QWidget *page);
    void buildContactPages();
    void buildTalkPage(QWidget *page);
    void buildDocumentPage(QWidget *page);
    void buildCopyPanel();

    void openParties(const QString &sql, const QVariantList &values);
    void prepareFields();
    /// Reloads talks, contacts and addresses of the party shown (forced, or
    /// when another party became current).
    void showParty(bool force);
    /// The rate box takes part only while the tax kind charges tax.
    void showTaxRate();
    void loadDetails(const QString &number);
    void reopenAt(const QString &number);
    void applyDate(const QDate &date, const QString &text);
    void closeDocuments();
    /// Opens a dialog by its Name through the opening path (without a
    /// rights check), or directly when there is no main window.
    void openModal(const QString &name);
    /// A contact or address was added, changed or deleted: the party record
    /// goes into edit state with it.
    void detailChanged();
    void addFromRecord(qdb::Dataset &rows, bool contact);
    /// Stamps every talk, contact and address row with the party's key.
    void stampDetails();
    /// Inside the save's transaction: the stored party held, its contacts,
    /// addresses and talks still stored as read, and no talk stored since
    /// above the number new talks continue from; else refused.
    quelt::Result holdShown(const QString &number) const;
    void fillCodeList(QComboBox *box, const QString &type);
    /// The company's entries of one code list, as stored.
    static QStringList codeList(const QString &type);
    /// The code lists of the boxes and the talk kinds, read again by
    /// "重讀" and after the code-list window saved.
    void readCodeLists();
    bool partyEditing() const;
    bool talksEditing() const;
    QString field(const char *name) const;

    quelt::PartyKind m_kind;
    QString m_type; // "C" or "S"

    qdb::Dataset m_parties;
    qdb::Dataset m_contacts;
    qdb::Dataset m_addresses;
    qdb::Dataset m_talks;
    qdb::Dataset m_documents;
    qdb::Dataset m_salespeople;

    QString m_shownParty; // the party whose details are loaded
    bool m_detailsShown = false;
    bool m_loadingDetails = false;
    bool m_saving = false;
    bool m_pendingNew = false; // a new party posted but not yet written
    int m_lastTalkNumber = 0;
    int m_readTalkNumber = 0; // the highest talk number when the talks were read
    DateTarget m_dateTarget = DateTarget::RecordDate;
    quelt::OwnedWindows m_ownedEditors; // consignment editors opened from the document list

    QLabel *m_title;
    QComboBox *m_columnBox;
    QLineEdit *m_columnSearchEdit;
    QPushButton *m_columnSearchButton;
    QToolButton *m_exportButton;
    QToolButton *m_copyButton;
    StripedGrid *m_list;
    QTabWidget *m_pages;
    qui::MonthCalendar *m_calendar;

    qui::DBEdit *m_numberEdit;
    QComboBox *m_taxKindBox = nullptr;
    qui::DBEdit *m_taxRateEdit = nullptr;
    qui::DBEdit *m_dateEdit;
    qui::DBEdit *m_fullNameEdit;
    qui::DBEdit *m_shortNameEdit;
    qui::DBLookupComboBox *m_salespersonBox;
    QList<qui::DBComboBox *> m_codeBoxes;

    StripedGrid *m_contactList;
    StripedGrid *m_addressList;
    StripedGrid *m_talkList = nullptr;
    qui::MaskEdit *m_talksFromEdit;
    qui::MaskEdit *m_talksToEdit;

    QComboBox *m_documentGroupBox;
    qui::MaskEdit *m_documentsFromEdit;
    qui::MaskEdit *m_documentsToEdit;
    QPushButton *m_openDocumentButton;
    StripedGrid *m_documentList;

    QFrame *m_copyPanel;
    QLineEdit *m_copyFromEdit;
    QLineEdit *m_copyToEdit;
    QComboBox *m_copyCompanyBox;
    QLineEdit *m_rangeFirstEdit;
    QLineEdit *m_rangeLastEdit;
};
