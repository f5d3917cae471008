#pragma once

// Data-aware controls: each shows one field of a dataset's current record and
// writes what the user enters back through Field::setText. Typing into a
// control puts the dataset into edit state (as the windows expect); the text
// is written when the control loses focus or Enter is pressed, and a refused
// text (onSetText, onValidate) puts the field's value back in the control.
//
//   auto *e = new qui::DBEdit(this);
//   e->setDataField(&stockQuery, "stock_no");

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include "platform/db/dataset.h"
#include "platform/ui/mask.h"

#include <functional>
#include <memory>
#include <optional>

namespace qui {

/// The tie between one control and one field. Owned by the control.
/// Writes a text the user typed into a field. A text the field cannot take
/// (letters in a number field) is told in a message box, in the system's
/// words, and nothing is written; false then, or when the field refused it.
bool writeTypedText(qdb::Field &field, const QString &text);

class FieldLink {
public:
    explicit FieldLink(std::function<void()> refresh);
    ~FieldLink();
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    void bind(qdb::Dataset *dataset, const QString &fieldName);
    /// The bound dataset; nullptr when unbound or when the dataset went
    /// first (the control is then a plain one).
    qdb::Dataset *dataset() const { return m_subscription.isActive() ? m_dataset : nullptr; }
    QString fieldName() const { return m_fieldName; }
    /// The bound field, or nullptr when unbound, closed or unknown.
    qdb::Field *field() const;
    bool canModify() const;
    /// Puts the dataset into edit state when it browses; false when it can't.
    bool edit();
    /// Writes a text through Field::setText; false when refused.
    bool write(const QString &text);
    bool writeValue(const QVariant &value);
    /// True while the control changes itself (no user edit).
    bool refreshing() const { return m_refreshing; }
    void refresh();

private:
    qdb::Dataset *m_dataset = nullptr;
    QString m_fieldName;

    bool m_refreshing = false;
    std::function<void()> m_refresh;
    // Cleared when the link goes, so a dataset that outlives the control
    // calls a listener that does nothing.
    qdb::Subscription m_subscription;
};

/// Data-aware line edit. Takes the field's edit mask when it has one.
/// Never given a dataset, it is a plain edit that keeps what is typed (the
/// typed fields of src/master use it so, bound or not).
class DBEdit : public MaskEdit {
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    FieldLink &link() { return m_link; }
    /// Takes the typed text now (focus-out and Enter do it too): checked by
    /// checkTyped, then written to the field (bound) or kept (unbound).
    bool commit();
    /// Takes a chosen text (a calendar's day, a picker's row) as a typed one
    /// is taken, without checkTyped.
    bool enter(const QString &text);

    /// Runs on a typed text before it is taken: the text to take (it may
    /// differ), or nothing to refuse it, which puts the value before back.
    std::function<std::optional<QString>(const QString &typed)> checkTyped;
    /// Runs after a text was taken (written to the field, or kept unbound).
    std::function<void(const QString &text)> afterTaken;
    /// Read only as the window says; bound, it is also read only while
    /// the field or the dataset's current row cannot be changed.
    void setReadOnly(bool readOnly);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    bool take(const QString &text);
    void showText(const QString &text);
    void putBack();
    FieldLink m_link;
    bool m_dirty = false;
    bool m_readOnly = false; // as the window set it
    QString m_before;        // unbound: the text before typing, put back on a refusal
};

/// Data-aware masked edit: a DBEdit with its own mask.
class DBMaskEdit : public DBEdit {
public:
    explicit DBMaskEdit(const QString &mask, QWidget *parent = nullptr);
};

/// Data-aware combo box: the items are a pick list, typing is allowed
/// unless setDropDownList(true).
class DBComboBox : public QComboBox {
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    void setDropDownList(bool listOnly);
    FieldLink &link() { return m_link; }
    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void load();
    void userChanged();
    FieldLink m_link;
    bool m_dirty = false;
};

/// Data-aware lookup combo box: lists `listField` of a list dataset and
/// writes the chosen row's `keyField` into the bound field. Never given a
/// dataset, it keeps the chosen key itself.
class DBLookupComboBox : public QComboBox {
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    void setListSource(qdb::Dataset *list, const QString &keyField, const QString &listField);
    FieldLink &link() { return m_link; }
    /// Re-reads the items from the list dataset.
    void reloadList();
    /// The key of the row shown; empty when none is.
    QString currentKey() const;
    /// Unbound: shows the row of `key` (none when no row has it).
    void setCurrentKey(const QString &key);

private:
    void load();
    FieldLink m_link;
    qdb::Dataset *m_list = nullptr;
    QString m_keyField, m_listField;
    QStringList m_keys;
    QString m_ownKey; // unbound: the key chosen
};

/// Data-aware check box: checked when the field equals `checkedValue`
/// ("Y" unless set), else `uncheckedValue` ("N").
class DBCheckBox : public QCheckBox {
public:
    explicit DBCheckBox(const QString &caption, QWidget *parent = nullptr);
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    void setValues(const QString &checkedValue, const QString &uncheckedValue);
    FieldLink &link() { return m_link; }

private:
    void load();
    FieldLink m_link;
    QString m_checked = QStringLiteral("Y"), m_unchecked = QStringLiteral("N");
};

/// Data-aware memo (plain text, the rich edits of the windows included).
class DBMemo : public QPlainTextEdit {
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    FieldLink &link() { return m_link; }
    bool commit();
    /// As DBEdit::setReadOnly.
    void setReadOnly(bool readOnly);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void load();
    FieldLink m_link;
    bool m_dirty = false;
    bool m_readOnly = false;
};

/// Data-aware picture of a blob field, scaled to fit.
class DBImage : public QLabel {
public:
    explicit DBImage(QWidget *parent = nullptr);
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    FieldLink &link() { return m_link; }
    /// Stores picture bytes in the field (the dataset must be editing).
    bool loadBytes(const QByteArray &bytes);

private:
    void load();
    FieldLink m_link;
};

/// Keeps a list's own buttons to what its dataset may do (qdb::WriteRights):
/// `add` while a row may be started, `remove` while the current row may be
/// deleted, `save` while the current row may be changed or changes wait.
/// A null button is skipped; the buttons follow until the first of them goes.
void followWriteRights(qdb::Dataset &dataset, QWidget *add, QWidget *remove, QWidget *save);

/// The link of a data-aware control of this file; nullptr for any other widget.
FieldLink *fieldLinkOf(QWidget *control);

/// The control with the focus inside `scope` hands over what was typed into
/// it, as leaving it would: an edit, a combo box or a memo of this file
/// commits, a grid's open cell editor commits and closes. For a button that
/// takes no focus (a toolbar's), before its action. False when the text was
/// refused (told, and the value before shown): the action should not run.
bool takeTypedInput(QWidget *scope);

} // namespace qui
