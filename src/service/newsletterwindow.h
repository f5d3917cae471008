#pragma once

// "電子報發送" (Name "sendmail", C02): HTML newsletters of the company with
// the SMTP settings to send them through and their recipients, and the
// batch that mails every recipient, "每次數量" a timer tick, every
// "間隔時間" seconds. Recipients come from the contact persons ("shmail"),
// from a text file of addresses or are typed into the grid; all stay
// pending until "存檔". The rules are in newsletters.h.

#include <QHash>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "service/newsletters.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class NewsletterWindow final : public RecordWindow {
public:
    explicit NewsletterWindow(QWidget *owner = nullptr);
    ~NewsletterWindow() override;

    /// The file dialogs of "載入 HTML 檔" and "讀取文字檔"; tests replace it.
    /// Empty: cancelled.
    static std::function<QString(QWidget *parent, const QString &filter)> chooseFile;
    /// The newsletter lookup; tests replace it. Nothing: left.
    static std::function<std::optional<QString>(QWidget *parent, const QString &keyword)> lookUp;
    /// The recipient picker; tests replace it.
    static std::function<QList<quelt::newsletter::Recipient>(QWidget *parent)> pickContacts;

    qdb::Dataset &newsletters() { return m_letters; }
    qdb::Dataset &recipients() { return m_recipients; }
    qui::DBGrid *recipientGrid() const { return m_recipientList->grid(); }
    qui::DBEdit *edit(const QString &field) const;
    qui::DBMemo *bodyEdit() const { return m_bodyEdit; }
    QLineEdit *intervalEdit() const { return m_intervalEdit; }
    QLineEdit *perRunEdit() const { return m_perRunEdit; }
    QLineEdit *portEdit() const { return m_portEdit; }
    QLabel *doneLabel() const { return m_doneLabel; }
    /// What a running batch has sent and failed so far.
    QLabel *progressLabel() const { return m_progressLabel; }
    QPushButton *calendarButton() const { return m_calendarButton; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *loadHtmlButton() const { return m_loadHtmlButton; }
    QPushButton *notesButton() const { return m_notesButton; }
    QTabWidget *pages() const { return m_pages; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *contactsButton() const { return m_contactsButton; }
    QPushButton *textFileButton() const { return m_textFileButton; }
    QPushButton *removeRecipientButton() const { return m_removeRecipientButton; }
    QPushButton *batchButton() const { return m_batchButton; }
    qui::MonthCalendar *calendar() const { return m_calendar; }
    QTimer *batchTimer() const { return m_batchTimer; }
    /// The running batch; nullptr while none runs.
    const quelt::newsletter::Batch *batch() const { return m_batch.get(); }

    /// A day chosen in the calendar: the new newsletter's date and number.
    void applyDate(const QDate &date);
    /// "瀏覽" and the toolbar's "搜尋": the lookup, then its newsletter.
    void browse(const QString &keyword);
    /// Moves to a newsletter by number.
    void showNumber(const QString &number);
    void loadHtml();
    /// "預覽": the body as temp/web.htm, opened by the desktop.
    void preview();
    void addContacts();
    void readTextFile();
    void removeRecipient();
    /// "批次發送": checks the counts and starts the timer.
    void startBatch();
    /// One tick of the batch timer: one run.
    void runBatch();
    /// "注意事項": the note beside the program, or a word that it is missing.
    static void openNotes();
    /// The failure log of the batches (temp/電子報失敗名單.txt).
    static QString failureLogPath();

    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void search(const QString &text) override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;

private:
    void reloadRecipients();
    void finishBatch();
    void showProgress();
    QString field(const char *name) const;

    qdb::Dataset m_letters;
    qdb::Dataset m_recipients;
    QString m_rememberedHost, m_rememberedSender;
    QDate m_calendarDate;
    bool m_unsavedNew = false; // the current newsletter has not been written yet
    QString m_shownNumber;     // whose recipients the grid holds

    QLabel *m_title;
    QTabWidget *m_pages;
    QHash<QString, qui::DBEdit *> m_edits;
    qui::DBMemo *m_bodyEdit;
    QLineEdit *m_intervalEdit;
    QLineEdit *m_perRunEdit;
    QLineEdit *m_portEdit;
    QLabel *m_doneLabel;
    QLabel *m_progressLabel;
    QPushButton *m_calendarButton;
    QPushButton *m_browseButton;
    QPushButton *m_loadHtmlButton;
    QPushButton *m_previewButton;
    QPushButton *m_notesButton;
    QPushButton *m_contactsButton;
    QPushButton *m_textFileButton;
    QPushButton *m_removeRecipientButton;
    QPushButton *m_batchButton;
    StripedGrid *m_recipientList;
    qui::MonthCalendar *m_calendar;
    QTimer *m_batchTimer;
    std::unique_ptr<quelt::newsletter::Batch> m_batch;
    QString m_batchNumber; // the newsletter the batch sends
    bool m_running = false;
};
