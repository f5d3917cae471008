/*
 * A modal wizard that collects recipients and texts in an in-memory dataset, sends them through
 * the SMS gateway and writes each reply to a log. The constructor builds the ptemp list, wires the
 * buttons, loads the rows handed over and asks for the balance. m_gateway is read from settings
 * once and is replaced only through editGateway(). A second dataset on the main database holds
 * stored phrases with cached updates, so phrase edits reach the table only when savePhrase() or
 * removePhrase() call updateBatch().
 */
#include "service/smswizard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "service/smsgatewaydialog.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

// Registers the class under the key "send_sms", the same string the constructor sets as its object
// name.
QUELT_REGISTER_WINDOW(SmsWizard, "send_sms");

namespace sms = quelt::sms;

namespace {

const QString kCaption = QStringLiteral("發送簡訊精靈");

} // namespace

SmsWizard::SmsWizard(QWidget *owner) : QDialog(owner), m_gateway(sms::Gateway::fromSettings()), m_phrases(&mainDb())
{
    setObjectName(QStringLiteral("send_sms"));
    setWindowTitle(kCaption);
    resize(900, 560);
    m_list.setName(QStringLiteral("ptemp"));
    // Nine string fields of width 50, P00 to P08. arg(i, 2, 10, '0') pads to two digits, so i = 3
    // gives "P03". Only P00 to P04 are shown in the grid and read back by listedMessages().
    for (int i = 0; i <= 8; ++i)
        m_list.defineField(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), qdb::FieldType::String, 50);
    m_list.createDataset();
    m_phrases.setName(QStringLiteral("sms"));
    m_phrases.setCachedUpdates(true);

    m_grid = new qui::DBGrid(this);
    m_grid->setReadOnly(false);
    // The grid order differs from the field order: the text P04 stands before the date P02 and the
    // time P03.
    m_grid->setColumns({qui::GridColumn(QStringLiteral("P00"), QStringLiteral("姓名"), 72),
                        qui::GridColumn(QStringLiteral("P01"), QStringLiteral("手機"), 88),
                        qui::GridColumn(QStringLiteral("P04"), QStringLiteral("內容"), 290),
                        qui::GridColumn(QStringLiteral("P02"), QStringLiteral("日期"), 68),
                        qui::GridColumn(QStringLiteral("P03"), QStringLiteral("時間"), 69)});
    // Columns 3 and 4 are the date and the time, so the stamp written when a row is made cannot be
    // typed over in the grid.
    m_grid->column(3).readOnly = true;
    m_grid->column(4).readOnly = true;
    m_grid->setDataset(&m_list);

    m_textBox = new QPlainTextEdit(this);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_balanceButton = new QPushButton(QStringLiteral("查詢資料"), this);
    m_sendButton = new QPushButton(QStringLiteral("開始發送"), this);
    m_topUpButton = new QPushButton(QStringLiteral("我要儲值"), this);
    m_sendLogButton = new QPushButton(QStringLiteral("發送查詢"), this);
    m_settingsButton = new QPushButton(QStringLiteral("簡訊設定"), this);
    m_fillButton = new QPushButton(QStringLiteral("統一填入簡訊內容"), this);
    m_removeButton = new QPushButton(QStringLiteral("刪除"), this);
    m_phrasesButton = new QPushButton(QStringLiteral("常用簡訊"), this);
    m_leaveButton = new QPushButton(QStringLiteral("離開"), this);

    m_phrasePanel = new QWidget(this);
    m_phraseGrid = new qui::DBGrid(m_phrasePanel);
    m_phraseGrid->setReadOnly(false);
    m_phraseGrid->setColumns({qui::GridColumn(QStringLiteral("sms_memo"), QStringLiteral("內容"), 435)});
    m_phraseGrid->setDataset(&m_phrases);
    m_savePhraseButton = new QPushButton(QStringLiteral("儲存"), m_phrasePanel);
    m_removePhraseButton = new QPushButton(QStringLiteral("刪除"), m_phrasePanel);
    m_usePhraseButton = new QPushButton(QStringLiteral("選用"), m_phrasePanel);
    m_closePhrasesButton = new QPushButton(QStringLiteral("關閉"), m_phrasePanel);
    auto *phraseButtons = new QHBoxLayout;
    for (QPushButton *b : {m_savePhraseButton, m_removePhraseButton, m_usePhraseButton, m_closePhrasesButton})
        phraseButtons->addWidget(b);
    auto *phraseLayout = new QVBoxLayout(m_phrasePanel);
    phraseLayout->addWidget(m_phraseGrid, 1);
    phraseLayout->addLayout(phraseButtons);
    m_phrasePanel->hide();

    auto *listSide = new QVBoxLayout;
    listSide->addWidget(m_grid, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_removeButton);
    listButtons->addStretch(1);
    listSide->addLayout(listButtons);
    auto *textSide = new QVBoxLayout;
    textSide->addWidget(m_textBox, 1);
    textSide->addWidget(m_fillButton);
    textSide->addWidget(m_phrasesButton);
    textSide->addWidget(m_phrasePanel, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(listSide, 3);
    top->addLayout(textSide, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_balanceButton, m_sendButton, m_topUpButton, m_sendLogButton, m_settingsButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_leaveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(new QLabel(QStringLiteral("發送紀錄"), this));
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);

    // Every row made here, typed or handed over, carries the moment it was made.
    m_list.onNewRecord = [](qdb::Dataset &ds) {
        // Date and time come from a single now() call, so both fields describe the same instant.
        const QDateTime now = qsys::now();
        ds.fieldByName(QStringLiteral("P02")).setAsString(sms::dateText(now));
        ds.fieldByName(QStringLiteral("P03")).setAsString(sms::timeText(now));
    };
    // A row posted with an empty mobile is deleted at once, so the list keeps only rows that have
    // a P01 value.
    m_list.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("P01")).asString().isEmpty())
            ds.remove();
    };
    // Each new phrase takes the number after m_lastPhrase, which showPhrases() seeds with the
    // highest number in the table. A highest number of 7 gives 8, then 9.
    m_phrases.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("sms_no")).setValue(++m_lastPhrase);
    };
    // As with the list, a phrase posted with an empty text is removed. The removal stays cached
    // until the next updateBatch().
    m_phrases.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("sms_memo")).asString().isEmpty())
            ds.remove();
    };

    connect(m_balanceButton, &QPushButton::clicked, this, [this] { queryBalance(); });
    connect(m_sendButton, &QPushButton::clicked, this, [this] { sendAll(); });
    connect(m_topUpButton, &QPushButton::clicked, this,
            [this] { quelt::sysToolHooks().openDocument(sms::topUpAddress(m_gateway)); });
    connect(m_sendLogButton, &QPushButton::clicked, this,
            [this] { quelt::sysToolHooks().openDocument(sms::sendLogAddress(m_gateway)); });
    // Only a confirmed settings change asks for the balance again, with the new values. Cancel
    // leaves the log as it is.
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        if (editGateway())
            queryBalance();
    });
    connect(m_fillButton, &QPushButton::clicked, this, [this] { fillText(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeRow(); });
    connect(m_phrasesButton, &QPushButton::clicked, this, [this] { showPhrases(); });
    connect(m_savePhraseButton, &QPushButton::clicked, this, [this] { savePhrase(); });
    connect(m_removePhraseButton, &QPushButton::clicked, this, [this] { removePhrase(); });
    connect(m_usePhraseButton, &QPushButton::clicked, this, [this] { usePhrase(); });
    // Closing only hides the panel. Phrase edits that were not saved stay pending in the cached
    // dataset.
    connect(m_closePhrasesButton, &QPushButton::clicked, m_phrasePanel, &QWidget::hide);
    connect(m_leaveButton, &QPushButton::clicked, this, &QDialog::reject);

    // The rows the caller handed over; the list never goes back to the table.
    const auto handed = sms::handedOver(mainDb());
    // When the handed rows cannot be read, the error is shown and the list starts empty. The
    // balance query below still runs.
    if (!handed) {
        qui::showDataError(handed.message());
    } else {
        for (const sms::Message &m : *handed) {
            // append() runs onNewRecord, so each row is first stamped with the current date and
            // time. The handed date and time replace that stamp only when they are not empty.
            m_list.append();
            m_list.fieldByName(QStringLiteral("P00")).setAsString(m.name);
            m_list.fieldByName(QStringLiteral("P01")).setAsString(m.mobile);
            if (!m.date.isEmpty())
                m_list.fieldByName(QStringLiteral("P02")).setAsString(m.date);
            if (!m.time.isEmpty())
                m_list.fieldByName(QStringLiteral("P03")).setAsString(m.time);
            m_list.fieldByName(QStringLiteral("P04")).setAsString(m.text);
            // post() runs afterPost, so a handed row without a mobile is dropped here.
            m_list.post();
        }
        m_list.first();
    }
    queryBalance();
}

SmsWizard::~SmsWizard()
{
    // Both afterPost hooks are cleared in the body, before the member datasets themselves are
    // destroyed.
    m_list.afterPost = nullptr;
    m_phrases.afterPost = nullptr;
}

void SmsWizard::appendLog(const QStringList &lines)
{
    for (const QString &line : lines)
        m_log->appendPlainText(line);
}

bool SmsWizard::editGateway()
{
    // Returns true only on accept. m_gateway then holds the values that edit() has just stored.
    const std::optional<sms::Gateway> typed = SmsGatewayDialog::edit(this, m_gateway);
    if (!typed)
        return false;
    m_gateway = *typed;
    return true;
}

void SmsWizard::queryBalance()
{
    // With no gateway set, no request is made and a hint goes to the log instead.
    if (!m_gateway.isSet()) {
        appendLog({QStringLiteral("尚未設定簡訊帳號及發送主機，請按「簡訊設定」輸入。")});
        return;
    }
    // The wait cursor is held while the query runs. The reply lines are added to the log as they
    // come back.
    qui::WaitCursor wait;
    appendLog(sms::queryBalance(m_gateway, sms::companyContact(mainDb(), main_comp)));
}

QList<sms::Message> SmsWizard::listedMessages() const
{
    QList<sms::Message> messages;
    // Rows are read by position, 1 to recordCount(), rather than by scrolling. Each message is
    // built as name, mobile, date, time, text.
    for (int i = 1; i <= m_list.recordCount(); ++i)
        messages.append(
            {m_list.valueAt(i, QStringLiteral("P00")).toString(), m_list.valueAt(i, QStringLiteral("P01")).toString(),
             m_list.valueAt(i, QStringLiteral("P02")).toString(), m_list.valueAt(i, QStringLiteral("P03")).toString(),
             m_list.valueAt(i, QStringLiteral("P04")).toString()});
    return messages;
}

void SmsWizard::sendAll()
{
    // A row still being typed is posted first so its text is part of the send. Posting removes it
    // if its mobile is empty.
    if (m_list.isEditing())
        m_list.post();
    // Without an account the wizard asks for one before anything is sent.
    if (!m_gateway.isSet() && (!editGateway() || !m_gateway.isSet())) {
        // If no gateway is set, the settings dialog opens. The send stops when that dialog is
        // cancelled or when the accepted values still do not count as set.
        qui::messageBox(QStringLiteral("尚未設定簡訊帳號及發送主機，無法發送!"), kCaption, QMessageBox::Warning);
        return;
    }
    QStringList lines;
    quelt::Result sent;
    {
        qui::WaitCursor wait;
        // sms::send fills lines even when it fails, and those lines are logged before the error
        // message is shown.
        sent = sms::send(m_gateway, listedMessages(), lines);
    }
    appendLog(lines);
    if (!sent)
        qui::messageBox(sent.message(), kCaption, QMessageBox::Critical);
}

void SmsWizard::fillText()
{
    const QString text = m_textBox->toPlainText();
    // Every row gets the same text, an empty one when the box is blank. Each post() also runs
    // afterPost.
    for (m_list.first(); !m_list.eof(); m_list.next()) {
        m_list.edit();
        m_list.fieldByName(QStringLiteral("P04")).setAsString(text);
        m_list.post();
    }
}

void SmsWizard::removeRow()
{
    // Removes the current row. On an empty list nothing happens.
    if (!m_list.isEmpty())
        m_list.remove();
}

void SmsWizard::showPhrases()
{
    // An open failure is reported, but the panel still shows and the number seed is taken from
    // whatever the dataset holds.
    if (const quelt::Result opened = sms::openPhrases(m_phrases); !opened)
        qui::showDataError(opened.message());
    m_lastPhrase = sms::highestPhraseNumber(m_phrases);
    m_phrasePanel->show();
}

void SmsWizard::savePhrase()
{
    // A phrase being edited is posted first, and if that post fails nothing is written.
    // updateBatch() then writes every cached change, including removals done by afterPost.
    if (m_phrases.isEditing() && !m_phrases.post())
        return;
    if (!m_phrases.updateBatch())
        qui::showDataError(m_phrases.lastError());
}

void SmsWizard::removePhrase()
{
    if (!m_phrases.isActive() || m_phrases.isEmpty())
        return;
    // Unlike edits, a removal is written at once. The same batch also writes any other pending
    // phrase changes.
    m_phrases.remove();
    if (!m_phrases.updateBatch())
        qui::showDataError(m_phrases.lastError());
}

void SmsWizard::usePhrase()
{
    // Replaces the text box with the current phrase. The panel hides even when there is no phrase
    // to take.
    if (m_phrases.isActive() && !m_phrases.isEmpty())
        m_textBox->setPlainText(m_phrases.fieldByName(QStringLiteral("sms_memo")).asString());
    m_phrasePanel->hide();
}
