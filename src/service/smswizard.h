#pragma once

// "發送簡訊精靈" (Name "send_sms"): a modal dialog that sends text messages
// through the SMS gateway (smsgateway.h). It opens on the rows its caller
// handed over as this login's `ptemp` rows and keeps its list in memory;
// the gateway's balance is asked when it opens, each send's reply goes to
// the log, and common phrases are kept in table `sms`.

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "service/smsgateway.h"

class SmsWizard final : public QDialog {
public:
    explicit SmsWizard(QWidget *owner = nullptr);
    ~SmsWizard() override;

    qdb::Dataset &messages() { return m_list; }
    qdb::Dataset &phrases() { return m_phrases; }
    qui::DBGrid *grid() const { return m_grid; }
    qui::DBGrid *phraseGrid() const { return m_phraseGrid; }
    QPlainTextEdit *textBox() const { return m_textBox; }
    QPlainTextEdit *log() const { return m_log; }
    QWidget *phrasePanel() const { return m_phrasePanel; }
    QPushButton *balanceButton() const { return m_balanceButton; }
    QPushButton *sendButton() const { return m_sendButton; }
    QPushButton *topUpButton() const { return m_topUpButton; }
    QPushButton *sendLogButton() const { return m_sendLogButton; }
    /// "簡訊設定": the gateway's account and hosts.
    QPushButton *settingsButton() const { return m_settingsButton; }
    QPushButton *fillButton() const { return m_fillButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *phrasesButton() const { return m_phrasesButton; }
    QPushButton *savePhraseButton() const { return m_savePhraseButton; }
    QPushButton *removePhraseButton() const { return m_removePhraseButton; }
    QPushButton *usePhraseButton() const { return m_usePhraseButton; }
    QPushButton *closePhrasesButton() const { return m_closePhrasesButton; }
    QPushButton *leaveButton() const { return m_leaveButton; }

    /// "查詢資料": the balance query, its lines added to the log.
    void queryBalance();
    /// "開始發送": every row with a mobile and a text.
    void sendAll();
    /// "統一填入簡訊內容": the text box into every row.
    void fillText();
    void removeRow();
    void showPhrases();
    void savePhrase();
    void removePhrase();
    void usePhrase();

    /// The list's rows as messages, in list order.
    QList<quelt::sms::Message> listedMessages() const;

private:
    void appendLog(const QStringList &lines);
    /// The settings dialog; true when new values were written.
    bool editGateway();

    quelt::sms::Gateway m_gateway;
    qdb::Dataset m_list;
    qdb::Dataset m_phrases;
    int m_lastPhrase = 0;
    qui::DBGrid *m_grid;
    qui::DBGrid *m_phraseGrid;
    QPlainTextEdit *m_textBox;
    QPlainTextEdit *m_log;
    QWidget *m_phrasePanel;
    QPushButton *m_balanceButton, *m_sendButton, *m_topUpButton, *m_sendLogButton, *m_settingsButton, *m_fillButton,
        *m_removeButton, *m_phrasesButton, *m_savePhraseButton, *m_removePhraseButton, *m_usePhraseButton,
        *m_closePhrasesButton, *m_leaveButton;
};
