/*
 * Data-aware controls, each owning a FieldLink whose subscription to the dataset calls the
 * control's load() whenever the dataset changes. A user edit first goes through FieldLink::edit()
 * to put the dataset into edit state and marks the control dirty; commit(), on focus-out or Enter,
 * writes the text through write() or writeTypedText, and a refusal reloads the field's value. The
 * link's refreshing flag keeps the control's own reloads from counting as user edits. The free
 * functions keep buttons in step with write rights, hand over the focused control's typed text,
 * and find a control's link.
 */
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QBuffer>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QSignalBlocker>

#include <cmath>
#include <memory>

#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"

namespace qui {

// Only number fields without an onSetText handler are checked here, and only for non-blank text.
// Commas are dropped before parsing, so "1,234" passes as 1234, while "12a" shows the message and
// returns false. Blank text goes straight to setText.
bool writeTypedText(qdb::Field &field, const QString &text)
{
    const bool number = field.type() == qdb::FieldType::Integer || field.type() == qdb::FieldType::Float;
    if (number && !field.onSetText && !text.trimmed().isEmpty()) {
        bool ok = false;
        QString plain = text.trimmed();
        plain.remove(QLatin1Char(','));
        if (field.type() == qdb::FieldType::Integer)
            plain.toLongLong(&ok);
        else
            ok = std::isfinite(plain.toDouble(&ok)) && ok; // "nan" and "inf" read as numbers
        if (!ok) {
            messageBox(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(text.trimmed()),
                       QStringLiteral("資料錯誤"), QMessageBox::Critical);
            return false;
        }
    }
    return field.setText(text);
}

// --- FieldLink ------------------------------------------------------------
//
// The link holds its listener as a subscription: it ends with the control,
// or when the control is bound to another dataset, and is inert when the
// dataset went first.

FieldLink::FieldLink(std::function<void()> refresh) : m_refresh(std::move(refresh)) {}

FieldLink::~FieldLink() = default; // the subscription ends the listener

void FieldLink::bind(qdb::Dataset *dataset, const QString &fieldName)
{
    // The listener of the dataset left ends here (a subscription is inert
    // when its dataset went first).
    m_subscription.reset();
    m_dataset = dataset;
    m_fieldName = fieldName;
    if (m_dataset) {
        // A FieldChanged for another field (names compared without case) is ignored. Any other
        // change, or a FieldChanged with no field, reloads the control.
        m_subscription = m_dataset->subscribe([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *f) {
            if (change == qdb::DatasetChange::FieldChanged && f
                && f->name().compare(m_fieldName, Qt::CaseInsensitive) != 0)
                return;
            refresh();
        });
    }
    // Reloads at once, so the control shows the new binding's value, or empty when unbound.
    refresh();
}

qdb::Field *FieldLink::field() const
{
    qdb::Dataset *ds = dataset();
    if (!ds || !ds->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldLink::canModify() const
{
    qdb::Field *f = field();
    // Needs a writable field of the Data kind on a dataset that allows changes; any missing piece
    // gives false.
    return f && !f->isReadOnly() && f->kind() == qdb::FieldKind::Data && f->dataset().canModify();
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    // Already editing: nothing to change.
    if (m_dataset->isEditing())
        return true;
    // The state change must not reload the control over what is being typed.
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    // An empty dataset has no current row to edit, so a new row is appended instead.
    const bool ok = m_dataset->isEmpty() ? m_dataset->append() : m_dataset->edit();
    // The earlier value is restored rather than false, so a call made while a reload runs stays
    // guarded.
    m_refreshing = wasRefreshing;
    return ok;
}

bool FieldLink::write(const QString &text)
{
    qdb::Field *f = field();
    if (!f || !edit())
        return false;
    return writeTypedText(*f, text);
}

bool FieldLink::writeValue(const QVariant &value)
{
    qdb::Field *f = field();
    if (!f || !edit())
        return false;
    return f->setValue(value);
}

void FieldLink::refresh()
{
    // Guards against re-entry: a load that itself changes the dataset would notify the listener
    // again, and edit() sets the flag while it switches state.
    if (m_refreshing || !m_refresh)
        return;
    m_refreshing = true;
    m_refresh();
    m_refreshing = false;
}

// --- DBEdit ---------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent) : MaskEdit(parent), m_link([this] { load(); })
{
    // textEdited fires only for the user's typing, not setText. The first keystroke puts the
    // dataset into edit state; unbound, the edit is only marked dirty.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_link.refreshing())
            return;
        if (m_link.dataset() && !m_link.edit()) {
            m_link.refresh(); // read-only or no record: put the value back
            return;
        }
        m_dirty = true;
    });
}

void DBEdit::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_link.bind(dataset, fieldName);
}

void DBEdit::load()
{
    qdb::Field *f = m_link.field();
    // A non-empty field mask replaces the edit's own, so a DBMaskEdit's mask holds only when the
    // field has none.
    if (f && !f->editMask().isEmpty() && f->editMask() != editMask())
        setEditMask(f->editMask());
    // Masked fields show the stored text (literals and all); others the
    // field's display text.
    const QString text = f && (f->dataset().recordCount() > 0 || f->dataset().isEditing())
                             ? (mask().valid ? f->asString() : f->displayText())
                             : QString();
    // The text is empty when the dataset has no rows and is not editing. Cleared before showText;
    // setText emits no textEdited, so the flag stays false.
    m_dirty = false;
    showText(text);
    // Unbound, the field is null and only the window's flag counts.
    MaskEdit::setReadOnly(m_readOnly || (f && !m_link.canModify()));
    // The column's limit is the editor's: a longer text cannot be typed.
    if (!mask().valid)
        setMaxLength(f && f->size() > 0 ? f->size() : 32767);
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    qdb::Field *f = m_link.field();
    MaskEdit::setReadOnly(m_readOnly || (f && !m_link.canModify()));
}

void DBEdit::showText(const QString &text)
{
    if (mask().valid)
        setMaskedText(text);
    else
        setText(text);
}

void DBEdit::putBack()
{
    // Bound, the field's value is reloaded; unbound, the text saved at focus-in or at the first
    // key comes back.
    m_dirty = false;
    if (m_link.dataset())
        load();
    else
        showText(m_before);
}

bool DBEdit::commit()
{
    if (!m_dirty)
        return true;
    // Cleared first: a check that shows a box moves the focus, which
    // commits again.
    m_dirty = false;
    QString text = maskedText();
    // checkTyped may replace the text (the returned text is the one taken); nothing returned puts
    // the value back and returns false.
    if (checkTyped) {
        const std::optional<QString> checked = checkTyped(text);
        if (!checked) {
            putBack();
            return false;
        }
        text = *checked;
    }
    return take(text);
}

bool DBEdit::enter(const QString &text)
{
    // Clears the flag, so the next focus-out does not write the typed text over the chosen one.
    m_dirty = false;
    return take(text);
}

bool DBEdit::take(const QString &text)
{
    // A refused write reloads the field's value; unbound, the text is shown as taken. afterTaken
    // runs only on success.
    if (m_link.dataset()) {
        if (!m_link.write(text)) {
            load();
            return false;
        }
    } else {
        showText(text);
    }
    if (afterTaken)
        afterTaken(text);
    return true;
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // Saved only when not dirty, so coming back mid-edit (after a message box, say) keeps the text
    // from before the typing.
    if (!m_dirty)
        m_before = maskedText();
    MaskEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    // Commits on every focus-out. A message box that takes the focus finds the flag already
    // cleared by commit.
    commit();
    MaskEdit::focusOutEvent(event);
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // The key still reaches the base class after the commit or put-back below.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
    } else if (event->key() == Qt::Key_Escape && m_dirty) {
        putBack();
    } else if (!m_dirty) {
        // Saves the text before this key changes it.
        m_before = maskedText();
    }
    MaskEdit::keyPressEvent(event);
}

DBMaskEdit::DBMaskEdit(const QString &mask, QWidget *parent) : DBEdit(parent)
{
    // A bound field's own non-empty mask replaces this one at load.
    setEditMask(mask);
}

// --- DBComboBox -----------------------------------------------------------

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_link([this] { load(); })
{
    // NoInsert: typed text never becomes a list item.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanged(); });
    // Picking an item enters edit state and writes at once, without waiting for focus-out.
    connect(this, &QComboBox::activated, this, [this](int) {
        userChanged();
        commit();
    });
}

void DBComboBox::userChanged()
{
    if (m_link.refreshing())
        return;
    // No field or no rights: load() puts the field's text back, or empty when unbound.
    if (!m_link.edit()) {
        m_link.refresh(); // read-only or no record: put the value back
        return;
    }
    m_dirty = true;
}

void DBComboBox::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_link.bind(dataset, fieldName);
}

void DBComboBox::setDropDownList(bool listOnly)
{
    // Nothing to do when the mode is unchanged: list-only means not editable.
    if (listOnly == !isEditable())
        return;
    setEditable(!listOnly);
    // Becoming editable creates a new line edit whose textEdited must be connected again.
    if (!listOnly) { // a new line edit
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanged(); });
    }
    load();
}

void DBComboBox::load()
{
    qdb::Field *f = m_link.field();
    const QString text =
        f && (f->dataset().recordCount() > 0 || f->dataset().isEditing()) ? f->displayText() : QString();
    m_dirty = false;
    // List-only selects the item matching the text; text not in the list gives findText -1, so no
    // item. Signals are blocked so the change counts as no user pick.
    if (isEditable()) {
        setEditText(text);
    } else {
        const QSignalBlocker block(this);
        setCurrentIndex(findText(text));
    }
}

bool DBComboBox::commit()
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    const bool ok = m_link.write(currentText());
    if (!ok)
        load();
    return ok;
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    // The popup takes the focus while it is open; that is no leaving.
    if (event->reason() != Qt::PopupFocusReason)
        commit();
    QComboBox::focusOutEvent(event);
}

// --- DBLookupComboBox -----------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), m_link([this] { load(); })
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The index selects from m_keys, which holds one key per item in the same order.
        if (m_link.refreshing() || index < 0 || index >= m_keys.size())
            return;
        if (!m_link.dataset())
            m_ownKey = m_keys.at(index);
        else if (!m_link.writeValue(m_keys.at(index)))
            load();
    });
}

QString DBLookupComboBox::currentKey() const
{
    // An index of -1 gives an empty key.
    return m_keys.value(currentIndex());
}

void DBLookupComboBox::setCurrentKey(const QString &key)
{
    // Used by load() only while unbound; a bound control shows the field's key.
    m_ownKey = key;
    load();
}

void DBLookupComboBox::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_link.bind(dataset, fieldName);
}

void DBLookupComboBox::setListSource(qdb::Dataset *list, const QString &keyField, const QString &listField)
{
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    // Blocked so rebuilding the items emits no index signals.
    const QSignalBlocker block(this);
    clear();
    m_keys.clear();
    if (m_list && m_list->isActive()) {
        // Rows run from 1 to recordCount, one key and one item per row, so indexes stay in step.
        for (int r = 1; r <= m_list->recordCount(); ++r) {
            m_keys << m_list->valueAt(r, m_keyField).toString();
            addItem(m_list->valueAt(r, m_listField).toString());
        }
    }
    load();
}

void DBLookupComboBox::load()
{
    const QSignalBlocker block(this);
    qdb::Field *f = m_link.field();
    QString key = m_ownKey;
    // Bound, the field's key is used, empty when there are no rows. A key that no row holds gives
    // indexOf -1, so no item is shown.
    if (m_link.dataset())
        key = f && f->dataset().recordCount() > 0 ? f->asString() : QString();
    setCurrentIndex(key.isEmpty() ? -1 : int(m_keys.indexOf(key)));
}

// --- DBCheckBox -----------------------------------------------------------

DBCheckBox::DBCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent), m_link([this] { load(); })
{
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        if (m_link.refreshing())
            return;
        // A refused write, or no field, reloads the box to the field's state.
        if (!m_link.writeValue(on ? m_checked : m_unchecked))
            load();
    });
}

void DBCheckBox::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_link.bind(dataset, fieldName);
}

void DBCheckBox::setValues(const QString &checkedValue, const QString &uncheckedValue)
{
    m_checked = checkedValue;
    m_unchecked = uncheckedValue;
    load();
}

void DBCheckBox::load()
{
    const QSignalBlocker block(this);
    qdb::Field *f = m_link.field();
    // Checked only on an exact match with the checked value; any other text, empty included, shows
    // unchecked.
    setChecked(f && f->dataset().recordCount() > 0 && f->asString() == m_checked);
}

// --- DBMemo ---------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link([this] { load(); })
{
    // textChanged also fires for setPlainText in load(), which the refreshing check filters out.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_link.refreshing())
            return;
        // A refused edit puts the value back without telling itself again.
        if (!m_link.edit()) {
            m_link.refresh();
            return;
        }
        m_dirty = true;
    });
}

void DBMemo::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    qdb::Field *f = m_link.field();
    QPlainTextEdit::setReadOnly(m_readOnly || (f && !m_link.canModify()));
}

void DBMemo::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_link.bind(dataset, fieldName);
}

void DBMemo::load()
{
    qdb::Field *f = m_link.field();
    setPlainText(f && (f->dataset().recordCount() > 0 || f->dataset().isEditing()) ? f->asString() : QString());
    // Recomputed on each load, since the rights can differ from row to row.
    QPlainTextEdit::setReadOnly(m_readOnly || (f && !m_link.canModify()));
    m_dirty = false;
}

bool DBMemo::commit()
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    const bool ok = m_link.write(toPlainText());
    if (!ok)
        load();
    return ok;
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

// --- DBImage --------------------------------------------------------------

DBImage::DBImage(QWidget *parent) : QLabel(parent), m_link([this] { load(); })
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(16, 16);
}

void DBImage::setDataField(qdb::Dataset *dataset, const QString &fieldName)
{
    m_link.bind(dataset, fieldName);
}

void DBImage::load()
{
    qdb::Field *f = m_link.field();
    QImage image;
    if (f && f->dataset().recordCount() > 0)
        image.loadFromData(f->asBytes());
    // No rows, empty bytes or data that is not an image leave the label blank.
    if (image.isNull()) {
        clear();
        return;
    }
    // Scaled to the label's size at the time of the load.
    setPixmap(QPixmap::fromImage(image).scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool DBImage::loadBytes(const QByteArray &bytes)
{
    QImage probe;
    // Bytes that do not decode as an image are rejected before anything is written.
    if (!probe.loadFromData(bytes))
        return false;
    return m_link.writeValue(bytes);
}

void followWriteRights(qdb::Dataset &dataset, QWidget *add, QWidget *remove, QWidget *save)
{
    // The first non-null button is the listener's owner passed to addListener; with no button at
    // all there is nothing to follow.
    QWidget *context = add ? add : remove ? remove : save;
    if (!context)
        return;
    auto follow = [add, remove, save](qdb::Dataset &ds) {
        if (add)
            add->setEnabled(ds.canAppend());
        if (remove)
            remove->setEnabled(ds.canRemove());
        if (save)
            save->setEnabled(ds.isActive() && (ds.canModify() || ds.isEditing() || ds.hasPendingChanges()));
    };
    dataset.addListener(context, [follow](qdb::Dataset &ds, qdb::DatasetChange change, qdb::Field *) {
        // Field edits are skipped; state changes re-evaluate the buttons.
        if (change != qdb::DatasetChange::FieldChanged)
            follow(ds);
    });
    // Sets the buttons for the current state at once.
    follow(dataset);
}

bool takeTypedInput(QWidget *scope)
{
    QWidget *focused = QApplication::focusWidget();
    // Focus outside the scope, or none: nothing was typed here, so the action may run.
    if (!scope || !focused || (focused != scope && !scope->isAncestorOf(focused)))
        return true;
    // A combo box's line edit or a grid's cell editor has the focus inside
    // the control that takes its text.
    for (QWidget *w = focused; w && w != scope; w = w->parentWidget()) {
        // The first data-aware control from the focused widget up to the scope decides.
        if (auto *edit = dynamic_cast<DBEdit *>(w))
            return edit->commit();
        if (auto *box = dynamic_cast<DBComboBox *>(w))
            return box->commit();
        if (auto *memo = dynamic_cast<DBMemo *>(w))
            return memo->commit();
        if (auto *grid = dynamic_cast<DBGrid *>(w))
            return grid->takeTypedCell();
    }
    // No data-aware control holds the focus: nothing to hand over.
    return true;
}

FieldLink *fieldLinkOf(QWidget *control)
{
    // A DBMaskEdit is a DBEdit, so the first test returns its link too.
    if (auto *e = dynamic_cast<DBEdit *>(control))
        return &e->link();
    if (auto *c = dynamic_cast<DBComboBox *>(control))
        return &c->link();
    if (auto *l = dynamic_cast<DBLookupComboBox *>(control))
        return &l->link();
    if (auto *b = dynamic_cast<DBCheckBox *>(control))
        return &b->link();
    if (auto *m = dynamic_cast<DBMemo *>(control))
        return &m->link();
    if (auto *i = dynamic_cast<DBImage *>(control))
        return &i->link();
    return nullptr;
}

} // namespace qui
