/*
 * A modal form that edits the five text values of an SMS gateway record and writes them back. The
 * constructor fills one line edit per value from the record it is given. The static edit() runs
 * the dialog, rebuilds a record from the trimmed edit texts through gateway(), calls store() on it
 * and returns it. On cancel nothing is stored and an empty optional comes back.
 */
#include "service/smsgatewaydialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/messages.h"

namespace sms = quelt::sms;

SmsGatewayDialog::SmsGatewayDialog(const sms::Gateway &shown, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("smsGatewayDialog"));
    setWindowTitle(QStringLiteral("簡訊設定"));
    // Each edit is parented to the dialog, so Qt deletes it with the dialog. The object name lets
    // it be found by name through findChild.
    auto field = [this](const QString &value, const char *name) {
        auto *e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_partnerEdit = field(shown.partner, "partnerEdit");
    m_vendorEdit = field(shown.vendor, "vendorEdit");
    m_accountEdit = field(shown.account, "accountEdit");
    m_webHostEdit = field(shown.webHost, "webHostEdit");
    m_sendHostEdit = field(shown.sendHost, "sendHostEdit");
    m_webHostEdit->setPlaceholderText(QStringLiteral("主機名稱，可加「:連接埠」"));
    m_sendHostEdit->setPlaceholderText(QStringLiteral("主機名稱，可加「:連接埠」"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("合作代號"), m_partnerEdit);
    form->addRow(QStringLiteral("廠商代號"), m_vendorEdit);
    form->addRow(QStringLiteral("簡訊帳號"), m_accountEdit);
    form->addRow(QStringLiteral("網頁主機"), m_webHostEdit);
    form->addRow(QStringLiteral("發送主機"), m_sendHostEdit);
    m_okButton = new QPushButton(QStringLiteral("確定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("請輸入簡訊業者提供的帳號資料及主機位址。"), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

sms::Gateway SmsGatewayDialog::gateway() const
{
    // The braced list is positional, so its order has to follow the order Gateway takes its values
    // in. Trimming turns "  host:80 " into "host:80", and an all-blank field into an empty string.
    return {m_partnerEdit->text().trimmed(), m_vendorEdit->text().trimmed(), m_accountEdit->text().trimmed(),
            m_webHostEdit->text().trimmed(), m_sendHostEdit->text().trimmed()};
}

std::optional<sms::Gateway> SmsGatewayDialog::edit(QWidget *owner, const sms::Gateway &shown)
{
    SmsGatewayDialog dialog(shown, owner);
    // The dialog lives on the stack, so it is gone when edit() returns, whether it was accepted or
    // left.
    if (qui::execModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const sms::Gateway typed = dialog.gateway();
    // store() runs only on accept, and before returning, so the record the caller gets is the one
    // just stored.
    typed.store();
    return typed;
}
