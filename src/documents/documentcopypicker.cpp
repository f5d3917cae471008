#include "documents/documentcopypicker.h"

#include "common/globals.h"
#include "documents/documentlookups.h"
#include "platform/ui/messages.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

DocumentCopyPicker::DocumentCopyPicker(QWidget *owner)
    : SourceLinePicker(QStringLiteral("tranrec1"), S("轉單拷貝"), S("單據轉單拷貝"), owner)
{
    sourceKindBox()->addItems({S("採購"), S("訂購"), S("報價"), S("詢價"), S("銷貨"), S("進貨"), S("銷貨退回"),
                               S("進貨退回"), S("寄賣"), S("代工"), S("託工")});
    sourceKindBox()->setCurrentIndex(-1);
    sourceKindBox()->setEditText(QString());

    QWidget *panel = filterLayout()->parentWidget();
    auto button = [panel](const char *name) {
        auto *b = new QPushButton(S("瀏覽"), panel);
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
    filterLayout()->addWidget(new QLabel(S("單號範圍"), panel), 2, 0);
    filterLayout()->addWidget(m_numberFromEdit, 2, 1);
    filterLayout()->addWidget(m_numberFromButton, 2, 2);
    filterLayout()->addWidget(new QLabel(S("到"), panel), 2, 3);
    filterLayout()->addWidget(m_numberToEdit, 2, 4);
    filterLayout()->addWidget(m_numberToButton, 2, 5);
    QObject::connect(m_numberFromButton, &QPushButton::clicked, [this] { browseNumber(true); });
    QObject::connect(m_numberToButton, &QPushButton::clicked, [this] { browseNumber(false); });

    lineGrid()->setColumns({{QStringLiteral("stock_type"), S("類別"), 60},
                            {QStringLiteral("stock_date"), S("日期"), 80},
                            {QStringLiteral("stock_no"), S("單號"), 100},
                            {QStringLiteral("stock_ip"), S("對象編號"), 80},
                            {QStringLiteral("item_no"), S("產品編號"), 100},
                            {QStringLiteral("item_name"), S("產品名稱"), 150},
                            {QStringLiteral("item_sp"), S("顏色"), 40},
                            {QStringLiteral("item_sp1"), S("尺寸"), 40},
                            {QStringLiteral("item_q"), S("數量"), 60},
                            {QStringLiteral("item_ps"), S("單位"), 40},
                            {QStringLiteral("item_p"), S("單價"), 70},
                            {QStringLiteral("item_s"), S("小計"), 80},
                            {QStringLiteral("item_p0"), S("定價"), 70},
                            {QStringLiteral("item_dis"), S("折數"), 40},
                            {QStringLiteral("item_cash"), S("幣別"), 50},
                            {QStringLiteral("item_cash1"), S("匯率"), 50}});

    if (!main_stock_ip.isEmpty())
        partyEdit()->setText(main_stock_ip);
    QString fixed;
    if (main_stock_type == S("歸還"))
        fixed = S("寄賣");
    else if (main_stock_type == S("代工") || main_stock_type == S("託工"))
        fixed = main_stock_type;
    if (!fixed.isEmpty()) {
        sourceKindBox()->setEditText(fixed);
        sourceKindBox()->setEnabled(false);
    }
}

QList<SourceLine> DocumentCopyPicker::pick(QWidget *owner)
{
    DocumentCopyPicker picker(owner);
    qui::execModal(picker);
    return picker.ticked();
}

void DocumentCopyPicker::browseNumber(bool from)
{
    const QString kind = sourceKindBox()->currentText().trimmed();
    main_stock_type = kind;
    const std::optional<QString> number = quelt::documentLookups().searchDocument(this, kind);
    if (number && !number->isEmpty())
        (from ? m_numberFromEdit : m_numberToEdit)->setText(*number);
}

void DocumentCopyPicker::addLineConditions(QString &sql, QVariantList &values)
{
    if (!m_numberFromEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_no >= ?");
        values << m_numberFromEdit->text();
    }
    if (!m_numberToEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_no <= ?");
        values << m_numberToEdit->text();
    }
}
