#pragma once

// The address wizard ("地址輸入精靈V0.1", Name "addr1"): cascading city,
// district, zip, road and house-number boxes over the zip-code file start
// the address as "(zip)city district road"; a keypad of numerals and
// address words completes it and "確定" hands it back.
//
//   if (const auto address = AddressWizard::pick(this)) { query.edit(); field.setAsString(*address); }

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/connection.h"

#include <functional>
#include <optional>
#include <vector>

/// A combo box that tells before its list drops down.
class AddressCombo : public QComboBox {
public:
    explicit AddressCombo(QWidget *parent = nullptr);
    std::function<void()> onDropDown;
    void showPopup() override;
};

class AddressWizard : public QDialog {
public:
    explicit AddressWizard(QWidget *owner = nullptr);

    /// Shows a wizard modally; the address after "確定", else nothing.
    static std::optional<QString> pick(QWidget *owner);

    QPlainTextEdit *addressEdit() const { return m_addressEdit; }
    QPushButton *backspaceButton() const { return m_backspaceButton; } // "<--"
    AddressCombo *cityBox() const { return m_cityBox; }
    AddressCombo *districtBox() const { return m_districtBox; }
    AddressCombo *zipBox() const { return m_zipBox; }
    AddressCombo *roadBox() const { return m_roadBox; }
    AddressCombo *numberBox() const { return m_numberBox; } // house-number range
    const std::vector<QPushButton *> &keypad() const { return m_keypad; }
    QPushButton *editTableButton() const { return m_editTableButton; } // "編修資料庫"
    QPushButton *restartButton() const { return m_restartButton; }     // "重新輸入"
    QPushButton *confirmButton() const { return m_confirmButton; }     // "確定"

    /// The address confirmed by "確定", or nothing.
    std::optional<QString> address() const { return m_address; }
    /// The keypad button with this caption, or nullptr.
    QPushButton *key(const QString &caption) const;

    void cityChanged();
    void districtChanged();
    void zipChanged();
    void roadChanged();
    void numberChanged();
    /// "<--": removes the last character of the first line.
    void deleteLastCharacter();
    /// "重新輸入": empties the address and every box.
    void restart();
    /// "確定": hands the address back.
    void confirm();
    /// "編修資料庫": the zip-code table editor.
    void editZipTable();
    void typeKey(const QString &text);

private:
    void fillCities();
    qdb::Connection *zip();
    QStringList distinctValues(const QString &column, const QStringList &where, const QVariantList &values);
    /// Fills a box's list; its text then shows the last value read, or
    /// nothing when `empty`.
    void fill(QComboBox *box, const QStringList &values, bool empty);
    void clearBox(QComboBox *box);
    void compose();

    QPlainTextEdit *m_addressEdit;
    QPushButton *m_backspaceButton;
    AddressCombo *m_cityBox;
    AddressCombo *m_districtBox;
    AddressCombo *m_zipBox;
    AddressCombo *m_roadBox;
    AddressCombo *m_numberBox;
    std::vector<QPushButton *> m_keypad;
    QPushButton *m_editTableButton;
    QPushButton *m_restartButton;
    QPushButton *m_confirmButton;

    std::optional<QString> m_address;
    bool m_filling = false;
    bool m_zipWarned = false;
};
