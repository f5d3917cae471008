#pragma once

// The address wizard ("地址輸入精靈V0.1"): cascading city, district, zip,
// road and house-number boxes over the zip-code file start the address as
// "(zip)city district road"; a keypad of numerals and address words
// completes it and "確定" hands it back in `addr1_address`.
//
// Callers use pick(), which applies a result only after "確定":
//
//   QString address;
//   if (Taddr1::pick(this, &address)) { query.edit(); field.setAsString(address); }

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/connection.h"

#include <functional>
#include <vector>

/// The address confirmed by the last "確定"; emptied whenever a wizard
/// opens, so a wizard left by its close box hands back nothing.
extern QString addr1_address;

/// A combo box that tells before its list drops down.
class TAddrCombo : public QComboBox {
public:
    explicit TAddrCombo(QWidget *parent = nullptr);
    std::function<void()> onDropDown;
    void showPopup() override;
};

class Taddr1 : public QDialog {
public:
    explicit Taddr1(QWidget *owner = nullptr);

    /// Shows a wizard modally; true (with the address) only after "確定".
    static bool pick(QWidget *owner, QString *address);

    QPlainTextEdit *Memo1;
    QPushButton *Button54;     // "<--"
    TAddrCombo *DCB1;          // city
    TAddrCombo *DCB2;          // district
    TAddrCombo *DCB3;          // zip
    TAddrCombo *DCB4;          // road
    TAddrCombo *DCB5;          // house-number range
    std::vector<QPushButton *> keypad;
    QPushButton *Button55;     // "編修資料庫"
    QPushButton *Button52;     // "重新輸入"
    QPushButton *Button53;     // "確定"

    /// True once "確定" was pressed in this wizard.
    bool confirmed() const { return m_confirmed; }
    /// The keypad button with this caption, or nullptr.
    QPushButton *key(const QString &caption) const;

    void FormCreate();
    void DCB1Change();
    void DCB2Change();
    void DCB3Change();
    void DCB4Change();
    void DCB5Change();
    void Button54Click();
    void Button52Click();
    void Button53Click();
    void Button55Click();
    void keyClick(const QString &text);

private:
    qdb::Connection *zip();
    QStringList distinctValues(const QString &column, const QStringList &where,
                               const QVariantList &values);
    /// Fills a box's list; its text then shows the last value read, or
    /// nothing when `empty`.
    void fill(QComboBox *box, const QStringList &values, bool empty);
    void clearBox(QComboBox *box);
    void compose();

    bool m_filling = false;
    bool m_confirmed = false;
    bool m_zipWarned = false;
};
