/*
 * A record window for the newsletters of the current company. Letter fields bind to the cached
 * dataset m_letters, and the recipient grid binds to m_recipients, which is reopened for the shown
 * number whenever the letter cursor moves. Numbering, saving and deleting go through the
 * newsletter service. m_unsavedNew marks a new letter not yet written: it enables the calendar,
 * disables browsing, and lets a date change renumber the letter. A batch send builds a
 * newsletter::Batch from the shown fields and recipient rows, and a timer calls runBatch every
 * interval seconds until the batch finishes, then stamps the send date.
 */
#include "service/newsletterwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "service/newsletterlookup.h"
#include "service/newsletterrecipientpicker.h"
#include "shell/connections.h"
#include "shell/outputfile.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(NewsletterWindow, "sendmail");

namespace nl = quelt::newsletter;
using quelt::dataError;

namespace {

const QString kCaption = QStringLiteral("電子報發送");

QString chooseFileOnDesktop(QWidget *parent, const QString &filter)
{
    // The dialog may change the working folder; it is put back.
    const QString folder = QDir::currentPath();
    QString path = QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    QDir::setCurrent(folder);
    return path;
}

} // namespace

// Static hooks default to the desktop dialogs; assigning one replaces that dialog for every window
// of this type.
std::function<QString(QWidget *, const QString &)> NewsletterWindow::chooseFile = chooseFileOnDesktop;
std::function<std::optional<QString>(QWidget *, const QString &)> NewsletterWindow::lookUp = NewsletterLookup::pick;
std::function<QList<nl::Recipient>(QWidget *)> NewsletterWindow::pickContacts = NewsletterRecipientPicker::pick;

// Both datasets use the main connection with cached updates, so edits stay in memory until
// nl::save writes them with updateBatches.
NewsletterWindow::NewsletterWindow(QWidget *owner) : RecordWindow(owner), m_letters(&mainDb()), m_recipients(&mainDb())
{
    setObjectName(QStringLiteral("sendmail"));
    setWindowTitle(kCaption);
    m_letters.setName(QStringLiteral("mail_m"));
    m_recipients.setName(QStringLiteral("mail_cus"));
    m_letters.setCachedUpdates(true);
    m_recipients.setCachedUpdates(true);
    // The calendar date starts as today and gives new letters their date and number.
    m_calendarDate = qsys::today();

    m_title = new QLabel(kCaption, client());
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    qui::setBackground(m_title, main_title_color);

    auto *form = new QGridLayout;
    // Each edit is bound to an m_letters field and recorded in m_edits for edit(); its label takes
    // `column` and the edit `column + 1`.
    auto addEdit = [&](const char *field, const char *caption, int row, int column) {
        auto *e = new qui::DBEdit(client());
        e->setObjectName(QString::fromLatin1(field));
        e->setDataField(&m_letters, QString::fromLatin1(field));
        m_edits.insert(QString::fromLatin1(field), e);
        form->addWidget(new QLabel(QString::fromUtf8(caption), client()), row, column);
        form->addWidget(e, row, column + 1);
        return e;
    };
    // The date is read-only so it changes only through the calendar, where applyDate also
    // renumbers the letter.
    qui::DBEdit *date = addEdit("mail_date", "設定日期", 0, 0);
    date->setReadOnly(true);
    m_calendarButton = new QPushButton(QStringLiteral("日曆"), client());
    form->addWidget(m_calendarButton, 0, 2);
    addEdit("mail_no", "信件編號", 0, 3);
    m_browseButton = new QPushButton(QStringLiteral("瀏覽"), client());
    form->addWidget(m_browseButton, 0, 5);
    addEdit("mail_sdate", "發送日", 0, 6)->setReadOnly(true);
    addEdit("mail_smtp", "發信主機", 1, 0);
    addEdit("mail_sendmail", "發送信箱", 1, 3);
    addEdit("mail_username", "帳號", 2, 0);
    addEdit("mail_pas", "密碼", 2, 3)->setEchoMode(QLineEdit::Password);
    addEdit("mail_title", "郵件標題", 3, 0);
    addEdit("mail_memo", "備註", 3, 3);
    auto addBox = [&](const char *caption, const char *text, int row, int column) {
        auto *e = new QLineEdit(QString::fromLatin1(text), client());
        form->addWidget(new QLabel(QString::fromUtf8(caption), client()), row, column);
        form->addWidget(e, row, column + 1);
        return e;
    };
    // These boxes are not bound to the dataset; startBatch checks their text with wholeNumber. The
    // interval is in seconds and the per-run count is in mails.
    m_intervalEdit = addBox("間隔時間", "10", 4, 0);
    m_perRunEdit = addBox("每次數量", "50", 4, 3);
    // The port is hidden and read-only, filled from the setting; startBatch reads its text as the
    // SMTP port.
    m_portEdit = addBox("連接埠", "", 4, 6);
    m_portEdit->setText(QString::number(nl::smtpPort()));
    m_portEdit->setReadOnly(true);
    m_portEdit->hide();

    m_loadHtmlButton = new QPushButton(QStringLiteral("載入 HTML 檔"), client());
    m_previewButton = new QPushButton(QStringLiteral("預覽"), client());
    m_notesButton = new QPushButton(QStringLiteral("注意事項"), client());
    auto *bodyTools = new QHBoxLayout;
    bodyTools->addWidget(m_loadHtmlButton);
    bodyTools->addWidget(m_previewButton);
    bodyTools->addWidget(m_notesButton);
    bodyTools->addStretch(1);
    m_bodyEdit = new qui::DBMemo(client());
    m_bodyEdit->setObjectName(QStringLiteral("mail_body"));
    m_bodyEdit->setDataField(&m_letters, QStringLiteral("mail_body"));
    m_bodyEdit->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_contactsButton = new QPushButton(QStringLiteral("載入會員 email"), client());
    m_textFileButton = new QPushButton(QStringLiteral("讀取文字檔"), client());
    m_removeRecipientButton = new QPushButton(QStringLiteral("刪除"), client());
    m_batchButton = new QPushButton(QStringLiteral("批次發送"), client());
    m_doneLabel = new QLabel(client());
    m_doneLabel->setObjectName(QStringLiteral("doneLabel"));
    auto *recipientTools = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_contactsButton), static_cast<QWidget *>(m_textFileButton),
                       static_cast<QWidget *>(m_removeRecipientButton)})
        recipientTools->addWidget(w);
    recipientTools->addWidget(new QLabel(QStringLiteral("完成筆數"), client()));
    recipientTools->addWidget(m_doneLabel);
    m_progressLabel = new QLabel(client());
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    recipientTools->addWidget(m_progressLabel);
    recipientTools->addStretch(1);
    recipientTools->addWidget(m_batchButton);

    m_recipientList = new StripedGrid(client());
    qui::DBGrid *grid = m_recipientList->grid();
    grid->setReadOnly(false);
    grid->setColumns({qui::GridColumn(QStringLiteral("mail_cus"), QStringLiteral("會員名稱"), 91),
                      qui::GridColumn(QStringLiteral("mail_cusmail"), QStringLiteral("電子信箱"), 300)});
    grid->setDataset(&m_recipients);

    auto *page = new QVBoxLayout;
    page->addLayout(bodyTools);
    page->addWidget(m_bodyEdit, 1);
    auto *lower = new QHBoxLayout;
    lower->addLayout(page, 3);
    auto *recipientSide = new QVBoxLayout;
    recipientSide->addLayout(recipientTools);
    recipientSide->addWidget(m_recipientList, 1);
    lower->addLayout(recipientSide, 2);
    // Everything under the title sits on the page "郵件設定".
    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *settingsPage = new QWidget(m_pages);
    auto *pageLayout = new QVBoxLayout(settingsPage);
    pageLayout->addLayout(form);
    pageLayout->addLayout(lower, 1);
    m_pages->addTab(settingsPage, QStringLiteral("郵件設定"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(m_pages, 1);

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    m_calendar->onDateChosen = [this](const QDate &d, const QString &) { applyDate(d); };
    m_batchTimer = new QTimer(this);
    connect(m_batchTimer, &QTimer::timeout, this, [this] { runBatch(); });

    connect(m_calendarButton, &QPushButton::clicked, this,
            [this] { m_calendar->showBeside(m_calendarButton, m_calendarDate); });
    // The toolbar's search text is passed as the lookup keyword.
    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(toolbar()->searchEdit()->text()); });
    connect(m_loadHtmlButton, &QPushButton::clicked, this, [this] { loadHtml(); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(m_notesButton, &QPushButton::clicked, this, [] { openNotes(); });
    connect(m_contactsButton, &QPushButton::clicked, this, [this] { addContacts(); });
    connect(m_textFileButton, &QPushButton::clicked, this, [this] { readTextFile(); });
    connect(m_removeRecipientButton, &QPushButton::clicked, this, [this] { removeRecipient(); });
    connect(m_batchButton, &QPushButton::clicked, this, [this] { startBatch(); });

    // A new letter takes the company, the host and sender remembered from the first stored letter,
    // the calendar date, and the next number. If numbering fails, mail_no is left unset and no
    // message is shown.
    m_letters.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("mail_smtp")).setAsString(m_rememberedHost);
        ds.fieldByName(QStringLiteral("mail_sendmail")).setAsString(m_rememberedSender);
        const QString day = qsys::dateText(m_calendarDate);
        ds.fieldByName(QStringLiteral("mail_date")).setAsString(day);
        if (const auto number = nl::nextNumber(mainDb(), day))
            ds.fieldByName(QStringLiteral("mail_no")).setAsString(*number);
    };
    // Each move of the letter cursor reopens the recipients for the newly shown number.
    m_letters.afterScroll = [this](qdb::Dataset &) { reloadRecipients(); };
    // New recipient rows take the shown letter's number; save stamps every row again with the
    // final one.
    m_recipients.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("mail_no")).setAsString(field("mail_no"));
    };
    m_recipients.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange, qdb::Field *) { updateActions(); });

    // Row 1 is the lowest number, since openNewsletters orders by mail_no.
    dataError(nl::openNewsletters(m_letters, main_comp));
    if (m_letters.isActive() && !m_letters.isEmpty()) {
        m_rememberedHost = m_letters.valueAt(1, QStringLiteral("mail_smtp")).toString();
        m_rememberedSender = m_letters.valueAt(1, QStringLiteral("mail_sendmail")).toString();
    }
    setPrimaryDataset(&m_letters);
    watchForLeave(&m_recipients);
    reloadRecipients();
    // A company with no letters starts on a new one.
    if (m_letters.isActive() && m_letters.isEmpty())
        addRecord();
    updateActions();
}

NewsletterWindow::~NewsletterWindow()
{
    // The callback is cleared before members are destroyed, so a scroll of m_letters during
    // teardown cannot call reloadRecipients.
    m_letters.afterScroll = nullptr;
}

qui::DBEdit *NewsletterWindow::edit(const QString &field) const
{
    return m_edits.value(field);
}

QString NewsletterWindow::field(const char *name) const
{
    // Returns an empty string when no letter is open or the list is empty, so callers never read a
    // missing row.
    if (!m_letters.isActive() || m_letters.isEmpty())
        return {};
    return m_letters.fieldByName(QString::fromLatin1(name)).asString();
}

void NewsletterWindow::openNotes()
{
    const QString path = QDir(quelt::toolFolder()).filePath(QStringLiteral("注意事項.txt"));
    // Both a missing file and a failed open show the same warning with the native path.
    if (!QFileInfo(path).isFile() || !quelt::sysToolHooks().openDocument(path))
        qui::messageBox(QStringLiteral("無法開啟檔案 %1").arg(QDir::toNativeSeparators(path)), kCaption,
                        QMessageBox::Warning);
}

QString NewsletterWindow::failureLogPath()
{
    return quelt::outputFilePath(QStringLiteral("電子報失敗名單.txt"));
}

void NewsletterWindow::reloadRecipients()
{
    // The number the recipients were opened for is kept in m_shownNumber.
    m_shownNumber = field("mail_no");
    dataError(nl::openRecipients(m_recipients, main_comp, m_shownNumber));
    updateActions();
}

void NewsletterWindow::applyDate(const QDate &date)
{
    // The date is remembered for later new letters even when the shown letter is a stored one,
    // which is left unchanged.
    m_calendarDate = date;
    m_calendar->hide();
    if (!m_unsavedNew || m_letters.isEmpty())
        return;
    if (!m_letters.isEditing() && !m_letters.edit())
        return;
    const QString day = qsys::dateText(date);
    m_letters.fieldByName(QStringLiteral("mail_date")).setAsString(day);
    // Numbering reads the stored numbers only: the recipients stay as typed.
    const auto number = nl::nextNumber(mainDb(), day);
    if (!number) {
        dataError(number.message());
        return;
    }
    m_letters.fieldByName(QStringLiteral("mail_no")).setAsString(*number);
    updateActions();
}

void NewsletterWindow::browse(const QString &keyword)
{
    // The lookup runs before any unsaved-work question; cancelling it leaves everything as it was.
    const std::optional<QString> number = lookUp(this, keyword);
    if (!number)
        return;
    // If the shown letter has unsaved work, it is kept when dropUnsavedWork returns false.
    if (hasUnsavedChanges() && !dropUnsavedWork())
        return;
    showNumber(*number);
}

void NewsletterWindow::showNumber(const QString &number)
{
    // The whole list is reopened so a letter saved or deleted elsewhere shows up, then the cursor
    // moves to `number` and its recipients are loaded.
    dataError(nl::openNewsletters(m_letters, main_comp));
    m_letters.locate(QStringLiteral("mail_no"), {number});
    reloadRecipients();
}

void NewsletterWindow::loadHtml()
{
    const QString path = chooseFile(this, QStringLiteral("HTML (*.htm *.html);;所有檔案 (*)"));
    // A cancelled dialog or an empty list does nothing; the decoded file replaces the whole body
    // field.
    if (path.isEmpty() || m_letters.isEmpty())
        return;
    const auto text = nl::readText(path);
    if (!text) {
        dataError(text.message());
        return;
    }
    if (!m_letters.isEditing() && !m_letters.edit())
        return;
    m_letters.fieldByName(QStringLiteral("mail_body")).setAsString(*text);
}

void NewsletterWindow::preview()
{
    // The editor's current text, unsaved typing included, is written as UTF-8 over the previous
    // preview file and opened.
    const QString path = quelt::outputFilePath(QStringLiteral("web.htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        dataError(file.errorString());
        return;
    }
    file.write(m_bodyEdit->toPlainText().toUtf8());
    file.close();
    quelt::sysToolHooks().openDocument(path);
}

void NewsletterWindow::addContacts()
{
    if (m_letters.isEmpty())
        return;
    // Picked contacts whose address the list already holds are skipped; the count returned is not
    // used.
    nl::addContacts(m_recipients, pickContacts(this));
}

void NewsletterWindow::readTextFile()
{
    if (m_letters.isEmpty())
        return;
    const QString path = chooseFile(this, QStringLiteral("文字檔 (*.txt);;所有檔案 (*)"));
    if (path.isEmpty())
        return;
    const auto lines = nl::readAddressFile(path);
    if (!lines) {
        dataError(lines.message());
        return;
    }
    // Every line is appended, empty lines and repeats included.
    nl::addAddressLines(m_recipients, *lines);
}

void NewsletterWindow::removeRecipient()
{
    // Removal is cached in the dataset until save.
    if (m_recipients.isActive() && !m_recipients.isEmpty())
        m_recipients.remove();
}

void NewsletterWindow::startBatch()
{
    if (m_letters.isEmpty())
        return;
    // Both counts are checked before anything is sent.
    const auto perRun = nl::wholeNumber(m_perRunEdit->text(), 1);
    // The interval is checked only when the per-run count parsed; otherwise the per-run failure is
    // carried along, so the message names the first bad box. Example: "abc" per run shows the
    // message for "abc".
    const auto interval = perRun ? nl::wholeNumber(m_intervalEdit->text(), 0) : perRun;
    if (!interval) {
        qui::messageBox(interval.message(), kCaption, QMessageBox::Warning);
        return;
    }
    // Pending edits are posted so the addresses and fields read typed values; nothing is written
    // to the database here.
    if (m_recipients.isEditing())
        m_recipients.post();
    if (m_letters.isEditing())
        m_letters.post();
    QStringList addresses;
    // One recipient text per grid row, in dataset order.
    for (int i = 1; i <= m_recipients.recordCount(); ++i)
        addresses << m_recipients.valueAt(i, QStringLiteral("mail_cusmail")).toString();
    qnet::SmtpSettings settings;
    settings.host = field("mail_smtp");
    settings.port = m_portEdit->text().toInt();
    settings.user = field("mail_username");
    settings.password = field("mail_pas");
    m_batch = std::make_unique<nl::Batch>(settings,
                                          nl::message(field("mail_title"), field("mail_body"), field("mail_sendmail")),
                                          addresses, *perRun, failureLogPath());
    // The number being sent is remembered, so finishBatch can tell whether the same letter is
    // still shown.
    m_batchNumber = field("mail_no");
    m_doneLabel->clear();
    // processEvents can deliver a timer tick during the run, and m_running makes runBatch ignore
    // it.
    m_batch->afterEach = [this] {
        showProgress();
        // The count is painted while the run goes on.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    showProgress();
    // The first run starts after one full interval; an interval of 0 ticks whenever the event loop
    // is idle.
    m_batchTimer->start(*interval * 1000);
}

void NewsletterWindow::runBatch()
{
    // A tick that falls due during a run waits for its end.
    if (!m_batch || m_running)
        return;
    // The flag and wait cursor span exactly one runOnce call.
    m_running = true;
    {
        qui::WaitCursor wait;
        m_batch->runOnce();
    }
    m_running = false;
    if (m_batch->finished())
        finishBatch();
}

void NewsletterWindow::showProgress()
{
    m_progressLabel->setText(QStringLiteral("發送中 %1/%2 筆：成功 %3 筆，失敗 %4 筆")
                                 .arg(m_batch->handled())
                                 .arg(m_batch->total())
                                 .arg(m_batch->sent())
                                 .arg(m_batch->failed()));
}

void NewsletterWindow::finishBatch()
{
    // The timer is stopped and m_batch emptied before the message box, so ticks arriving while it
    // is open return early.
    m_batchTimer->stop();
    const std::unique_ptr<nl::Batch> batch = std::move(m_batch);
    QString text = QStringLiteral("發送完畢!\n成功 %1 筆，失敗 %2 筆").arg(batch->sent()).arg(batch->failed());
    if (batch->failed() > 0)
        text += QStringLiteral("\n失敗名單: ") + failureLogPath();
    m_progressLabel->setText(QStringLiteral("成功 %1 筆，失敗 %2 筆").arg(batch->sent()).arg(batch->failed()));
    qui::messageBox(text, kCaption, QMessageBox::Information);
    m_doneLabel->setText(QString::number(batch->handled()));
    const QString today = qsys::dateText(qsys::today());
    // When the same letter is still shown, the send date goes through the dataset and save(),
    // which also writes any other pending edits. Otherwise the stored row is updated by key.
    if (!m_letters.isEmpty() && field("mail_no") == m_batchNumber) {
        if (!m_letters.isEditing() && !m_letters.edit())
            return;
        m_letters.fieldByName(QStringLiteral("mail_sdate")).setAsString(today);
        save();
    } else {
        dataError(nl::markSent(mainDb(), main_comp, m_batchNumber, today));
    }
}

void NewsletterWindow::addRecord()
{
    RecordWindow::addRecord();
    // If the base refused to insert, nothing else changes.
    if (m_letters.state() != qdb::DatasetState::Insert)
        return;
    m_unsavedNew = true;
    // onNewRecord already filled mail_no, so the recipient list opens for the new number.
    reloadRecipients();
}

void NewsletterWindow::deleteRecord()
{
    if (!m_letters.isActive() || m_letters.isEmpty())
        return;
    // A letter never written is discarded without asking and without a database call.
    if (m_unsavedNew) {
        cancelEdits();
        return;
    }
    if (qui::messageBox(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Cached recipient changes are dropped only after the delete succeeded; an empty list then
    // starts a new letter.
    if (!dataError(nl::remove(mainDb(), main_comp, field("mail_no"))))
        return;
    m_recipients.cancelBatch();
    dataError(nl::openNewsletters(m_letters, main_comp));
    reloadRecipients();
    if (m_letters.isActive() && m_letters.isEmpty())
        addRecord();
}

void NewsletterWindow::save()
{
    if (!m_letters.isActive() || m_letters.isEmpty())
        return;
    // m_unsavedNew selects whether a new number is claimed.
    const auto saved = nl::save(mainDb(), m_letters, m_recipients, m_unsavedNew);
    if (!saved) {
        // Nothing written: after another clerk's save or delete meanwhile
        // the newsletter as stored, the typing dropped.
        if (!m_unsavedNew && quelt::refusedAsShownNoMore(saved.result()))
            cancelEdits();
        dataError(saved.message());
        updateActions();
        return;
    }
    m_unsavedNew = false;
    // The claimed number may differ from the one shown before saving, so the list is located by
    // it.
    showNumber(saved->number);
    // A renumbered claim is announced with the shared clash notice.
    if (saved->renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
}

void NewsletterWindow::cancelEdits()
{
    // The number is read before cancel drops the row; a new letter yields an empty number.
    const QString number = m_unsavedNew ? QString() : field("mail_no");
    m_letters.cancel();
    m_letters.cancelBatch();
    m_recipients.cancelBatch();
    m_unsavedNew = false;
    showNumber(number);
}

void NewsletterWindow::search(const QString &text)
{
    browse(text);
}

bool NewsletterWindow::hasUnsavedChanges() const
{
    // A new letter counts as unsaved even before anything is typed.
    return RecordWindow::hasUnsavedChanges() || m_unsavedNew;
}

void NewsletterWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *t = toolbar();
    const bool recipientsChanged = quelt::hasUnsaved(m_recipients);
    // Recipient changes or an unsaved new letter override the base toolbar state: delete is
    // enabled only for a new letter, where it discards.
    if (recipientsChanged || m_unsavedNew) {
        t->saveButton()->setEnabled(rights().save || m_unsavedNew);
        t->cancelButton()->setEnabled(true);
        t->addButton()->setEnabled(false);
        t->deleteButton()->setEnabled(m_unsavedNew);
    }
    // Only an unsaved new letter may change its date, and browsing waits until it is saved or
    // cancelled.
    m_calendarButton->setEnabled(m_unsavedNew);
    m_browseButton->setEnabled(!m_unsavedNew);
}
