#pragma once

// "簡訊設定": the SMS gateway's account and hosts, asked by the SMS wizard
// and kept in the settings store (smsgateway.h).

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "service/smsgateway.h"

class SmsGatewayDialog final : public QDialog {
public:
    explicit SmsGatewayDialog(const quelt::sms::Gateway &shown, QWidget *owner = nullptr);

    /// Shows `shown` for editing; the values written when "確定" is pressed,
    /// nothing when the dialog is left.
    static std::optional<quelt::sms::Gateway> edit(QWidget *owner, const quelt::sms::Gateway &shown);

    QLineEdit *partnerEdit() const { return m_partnerEdit; }
    QLineEdit *vendorEdit() const { return m_vendorEdit; }
    QLineEdit *accountEdit() const { return m_accountEdit; }
    QLineEdit *webHostEdit() const { return m_webHostEdit; }
    QLineEdit *sendHostEdit() const { return m_sendHostEdit; }
    QPushButton *okButton() const { return m_okButton; }

    /// The values as typed, trimmed.
    quelt::sms::Gateway gateway() const;

private:
    QLineEdit *m_partnerEdit;
    QLineEdit *m_vendorEdit;
    QLineEdit *m_accountEdit;
    QLineEdit *m_webHostEdit;
    QLineEdit *m_sendHostEdit;
    QPushButton *m_okButton;
};
