/*
 * Builds the copy picker on top of SourceLinePicker. The constructor fills the source kinds, adds
 * a row for a range of document numbers with browse buttons to the filter grid, sets the line
 * grid's columns, and applies the party and any fixed kind. pick() runs the picker modally and
 * returns the ticked lines. addLineConditions() narrows the base line query by the number range
 * whenever the base class builds it.
 */
#include "documents/documentcopypicker.h"

#include "common/globals.h"
#include "documents/documentlookups.h"
#include "platform/ui/messages.h"

DocumentCopyPicker::DocumentCopyPicker(const QString &callerKind, QWidget *owner)
    : SourceLinePicker(QStringLiteral("tranrec1"), QStringLiteral("轉單拷貝"), QStringLiteral("單據轉單拷貝"), owner)
{
    // These are the source kinds offered; a kind can also be typed into the box's edit text, which
    // is where browseNumber() reads it.
    sourceKindBox()->addItems({QStringLiteral("採購"), QStringLiteral("訂購"), QStringLiteral("報價"),
                               QStringLiteral("詢價"), QStringLiteral("銷貨"), QStringLiteral("進貨"),
                               QStringLiteral("銷貨退回"), QStringLiteral("進貨退回"), QStringLiteral("寄賣"),
                               QStringLiteral("代工"), QStringLiteral("託工")});
    // The picker starts with no kind chosen, so the box shows neither the first item nor any text.
    sourceKindBox()->setCurrentIndex(-1);
    sourceKindBox()->setEditText(QString());

    // The range widgets are parented to the same panel as the base filters, so they are laid out
    // and destroyed with it.
    QWidget *panel = filterLayout()->parentWidget();
    // Turning off auto-default stops Enter in a filter edit from pressing a "瀏覽" button.
    auto button = [panel](const char *name) {
        auto *b = new QPushButton(QStringLiteral("瀏覽"), panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_numberFromEdit = new QLineEdit(panel);
    m_numberFromEdit->setObjectName(QStringLiteral("numberFromEdit"));
    m_numberToEdit = new QLineEdit(panel);
    m_numberToEdit->setObjectName(QStringLiteral("numberToEdit"));
    m_numberFromButton = button("numberFromButton");
    m_numberToButton = button("numberToButton");
    // The range takes row 2 of the filter grid: label, from edit, its button, "到", to edit, its
    // button, in columns 0 to 5.
    filterLayout()->addWidget(new QLabel(QStringLiteral("單號範圍"), panel), 2, 0);
    filterLayout()->addWidget(m_numberFromEdit, 2, 1);
    filterLayout()->addWidget(m_numberFromButton, 2, 2);
    filterLayout()->addWidget(new QLabel(QStringLiteral("到"), panel), 2, 3);
    filterLayout()->addWidget(m_numberToEdit, 2, 4);
    filterLayout()->addWidget(m_numberToButton, 2, 5);
    QObject::connect(m_numberFromButton, &QPushButton::clicked, [this] { browseNumber(true); });
    QObject::connect(m_numberToButton, &QPushButton::clicked, [this] { browseNumber(false); });

    lineGrid()->setColumns({{QStringLiteral("stock_type"), QStringLiteral("類別"), 60},
                            {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
                            {QStringLiteral("stock_no"), QStringLiteral("單號"), 100},
                            {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 80},
                            {QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
                            {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 150},
                            {QStringLiteral("item_sp"), QStringLiteral("顏色"), 40},
                            {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40},
                            {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
                            {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
                            {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
                            {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
                            {QStringLiteral("item_p0"), QStringLiteral("定價"), 70},
                            {QStringLiteral("item_dis"), QStringLiteral("折數"), 40},
                            {QStringLiteral("item_cash"), QStringLiteral("幣別"), 50},
                            {QStringLiteral("item_cash1"), QStringLiteral("匯率"), 50}});

    // The party filter is filled only when the shared global holds a party; otherwise the base
    // class's value stays.
    if (!main_stock_ip.isEmpty())
        partyEdit()->setText(main_stock_ip);
    QString fixed;
    // "歸還" copies from "寄賣", and "代工" and "託工" copy from their own kind. Any other kind leaves the
    // box free.
    if (callerKind == QStringLiteral("歸還"))
        fixed = QStringLiteral("寄賣");
    else if (callerKind == QStringLiteral("代工") || callerKind == QStringLiteral("託工"))
        fixed = callerKind;
    if (!fixed.isEmpty()) {
        // Disabling the box keeps the user from changing the fixed kind.
        sourceKindBox()->setEditText(fixed);
        sourceKindBox()->setEnabled(false);
    }
}

QList<SourceLine> DocumentCopyPicker::pick(QWidget *owner, const QString &callerKind)
{
    DocumentCopyPicker picker(callerKind, owner);
    qui::execModal(picker);
    return picker.ticked();
}

void DocumentCopyPicker::browseNumber(bool from)
{
    const QString kind = sourceKindBox()->currentText().trimmed();
    // The kind is stored in the shared global main_stock_type before the document search runs.
    main_stock_type = kind;
    const std::optional<QString> number = quelt::documentLookups().searchDocument(this, kind);
    // A cancelled search, or an empty number, leaves the range end as it was.
    if (number && !number->isEmpty())
        (from ? m_numberFromEdit : m_numberToEdit)->setText(*number);
}

void DocumentCopyPicker::addLineConditions(QString &sql, QVariantList &values)
{
    // Each end is optional: an empty edit adds no bound. Both bounds are inclusive, so "A001" to
    // "A009" keeps A001 and A009. The text is bound untrimmed and compared as the column stores
    // it.
    if (!m_numberFromEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_no >= ?");
        values << m_numberFromEdit->text();
    }
    if (!m_numberToEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_no <= ?");
        values << m_numberToEdit->text();
    }
}
