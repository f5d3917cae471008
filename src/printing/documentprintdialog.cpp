/*
 * Registers the document print dialog under "stockrep" and fills the options row it inherits with
 * the colour-size, components, descriptions, amounts and preprinted boxes, the paper choice and
 * the company footer editor. The print kind found for `m_kind` decides which of these are shown
 * and which list columns are hidden. A missing kind hides every kind-offered control but keeps the
 * colour-size box and the party row. `runState()` is one object shared by every dialog of the run:
 * `chooseLayout` stores the stock-count flag there, and `reportValue` hands it to the layout. The
 * footer is read once at construction and saved later by the qrowid remembered then.
 */
#include "printing/documentprintdialog.h"

#include "common/globals.h"
#include "master/namedbutton.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(DocumentPrintDialog, "stockrep");

namespace {

// The one footer row of a company serves every kind.
const QString FooterType = QStringLiteral("銷貨");

// A check box owned by `parent`, with a UTF-8 caption and an object name.
QCheckBox *box(const char *caption, const char *name, QWidget *parent)
{
    auto *b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Function-local static, so the state is built on first use and kept across dialogs until
// `forgetRunState` replaces it.
DocumentOutputDialog::RunState &DocumentPrintDialog::runState()
{
    static RunState state;
    return state;
}

// Assigns a fresh `RunState` to the same static object, so references taken earlier through
// `runState()` also see the reset.
void DocumentPrintDialog::forgetRunState()
{
    runState() = RunState();
}

// `m_printKind` is null when the kind has no print kind; every later use checks it first.
DocumentPrintDialog::DocumentPrintDialog(QWidget *owner)
    : DocumentOutputDialog(owner, QStringLiteral("stockrep"), QStringLiteral("單據列印"), runState()),
      m_printKind(quelt::findPrintKind(m_kind))
{
    m_options = makeOptionBoxes();
    m_preprintedBox = box("套表", "preprintedBox", this);
    m_paperLabel = new QLabel(QStringLiteral("格式"), this);
    m_paperBox = new QComboBox(this);
    m_paperBox->setObjectName(QStringLiteral("paperBox"));
    m_paperBox->setEditable(true);
    m_paperBox->addItems({QStringLiteral("半張"), QStringLiteral("全頁")});
    m_paperBox->setCurrentIndex(0);
    m_footerLabel = new QLabel(QStringLiteral("表尾"), this);
    m_footerEdit = new QPlainTextEdit(this);
    m_footerEdit->setObjectName(QStringLiteral("footerEdit"));
    m_footerEdit->setMaximumHeight(48);
    m_saveFooterButton = quelt::namedButton(this, QStringLiteral("儲存"), QStringLiteral("saveFooterButton"));

    QHBoxLayout *row = optionsRow();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_options.colourSize, m_options.components, m_options.descriptions,
                                          m_options.amounts, m_preprintedBox, m_paperLabel, m_paperBox, m_footerLabel})
        row->addWidget(w);
    row->addWidget(m_footerEdit, 1);
    row->addWidget(m_saveFooterButton);

    connect(m_options.colourSize, &QCheckBox::toggled, this, [this](bool on) { colourSizeToggled(on); });
    connect(m_saveFooterButton, &QPushButton::clicked, this, [this] { saveFooter(); });

    m_options.colourSize->show();
    m_options.colourSize->setChecked(true);
    // Called directly because `toggled` fires only on a change; if the box was already ticked, the
    // paper box would otherwise keep its initial state.
    colourSizeToggled(true);
    readFooter();
    applyKind();
    // "title" is used as the caption when the kind has no print kind.
    start(m_printKind ? m_printKind->title : QStringLiteral("title"));
}

// With no kind, `offers` is false for every option, so all offered controls hide, while the
// colour-size box and the party row stay visible.
void DocumentPrintDialog::applyKind()
{
    using O = quelt::PrintKind::Options;
    const quelt::PrintKind *k = m_printKind;
    auto offers = [k](O o) { return k && k->offers(o); };
    m_options.amounts->setVisible(offers(O::Amounts));
    m_paperLabel->setVisible(offers(O::Paper));
    m_paperBox->setVisible(offers(O::Paper));
    m_preprintedBox->setVisible(offers(O::Preprinted));
    m_options.components->setVisible(offers(O::Components));
    m_options.descriptions->setVisible(offers(O::Descriptions));
    for (QWidget *w : std::initializer_list<QWidget *>{m_footerLabel, m_footerEdit, m_saveFooterButton})
        w->setVisible(offers(O::Footer));
    m_options.colourSize->setVisible(!k || k->colourSize);
    if (k && !k->paperFollowsColourSize)
        m_paperBox->setEnabled(true);

    const bool party = !k || k->partyRow;
    for (QWidget *w : std::initializer_list<QWidget *>{partyLabel(), partyFromEdit(), partyToEdit(), partyFromButton(),
                                                       partyToButton()})
        w->setVisible(party);

    // The list: hidden columns first by the dialog, then by the kind.
    using H = quelt::PrintKind::Hidden;
    const H hidden = k ? k->hidden : H::None;
    // A column passed as hidden stays hidden; the kind's hidden set can only hide more. With
    // `H::Warehouse`, for example, `stock_store` is built but invisible.
    auto column = [hidden](const char *field, const char *title, int width, bool shown = true) {
        qui::GridColumn c(QLatin1String(field), QString::fromUtf8(title), width);
        const QLatin1String f(field);
        if (hidden == H::Warehouse && f == QLatin1String("stock_store"))
            shown = false;
        if (hidden == H::PartyAndAmounts
            && (f == QLatin1String("stock_ip") || f == QLatin1String("stock_name") || f == QLatin1String("stock_cash")
                || f == QLatin1String("stock_total")))
            shown = false;
        c.visible = shown;
        return c;
    };
    grid()->setColumns(
        {column("stock_type", "類別", 60), column("stock_date", "日期", 80), column("stock_no", "單號", 100),
         column("stock_store", "倉庫", 70), column("stock_save", "登錄人", 70), column("stock_ip", "對象編號", 80),
         column("stock_name", "名稱", 160), column("stock_cash", "幣別", 50), column("stock_total", "總計", 80),
         column("stock_sum", "小計", 80, false), column("stock_ms", "折讓", 70, false),
         column("stock_text", "稅金", 70, false), column("stock_option", "加扣款", 70, false),
         column("stock_ivno", "發票號碼", 90, false), column("stock_lock", "覆核人", 70, false)});
}

// Ticked: paper goes back to index 0 and stays locked unless a kind exists that does not tie paper
// to colour size. Unticked: the paper box is always enabled.
void DocumentPrintDialog::colourSizeToggled(bool ticked)
{
    // The colour and size layouts come in one paper size only.
    if (ticked) {
        m_paperBox->setCurrentIndex(0);
        m_paperBox->setEnabled(m_printKind && !m_printKind->paperFollowsColourSize);
    } else {
        m_paperBox->setEnabled(true);
    }
}

// On a read error, a message is shown, the edit stays empty and `m_footerRow` stays invalid, so a
// later save inserts a row.
void DocumentPrintDialog::readFooter()
{
    bool ok = true;
    const std::vector<QVariantList> rows = Connections::instance()->main.rows(
        QStringLiteral("select qrowid, rep_memo from report where comp = ? and rep_type = ? order by qrowid"),
        {main_comp, FooterType}, &ok);
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    if (rows.empty())
        return;
    // Only the lowest qrowid is used when the company has several footer rows.
    m_footerRow = rows.front().value(0);
    m_footerEdit->setPlainText(rows.front().value(1).toString());
}

// An update when a row is known; otherwise an insert whose returned qrowid is kept, so the next
// save updates that row instead of adding a second one.
void DocumentPrintDialog::saveFooter()
{
    qdb::Connection &db = Connections::instance()->main;
    const QString text = m_footerEdit->toPlainText();
    bool ok;
    if (m_footerRow.isValid()) {
        ok = db.exec(QStringLiteral("update report set comp = ?, rep_type = ?, rep_memo = ? where qrowid = ?"),
                     {main_comp, FooterType, text, m_footerRow});
    } else {
        QVariant id;
        ok = db.insertReturningId(QStringLiteral("insert into report (comp, rep_no, rep_file, rep_type, rep_memo) "
                                                 "values (?, '', '', ?, ?)"),
                                  {main_comp, FooterType, text}, QStringLiteral("qrowid"), &id);
        if (ok)
            m_footerRow = id;
    }
    if (!ok)
        qui::showDataError(db.lastError());
}

// For the stock-count kind, the ticked state is kept as "1" or "0" in the shared run state, where
// `reportValue` reads it as `speck_prt`.
QString DocumentPrintDialog::chooseLayout()
{
    const bool colourSize = m_options.colourSize->isChecked();
    if (m_kind == QStringLiteral("庫存盤點"))
        runState().stockCountFlag = colourSize ? QStringLiteral("1") : QStringLiteral("0");
    return quelt::layoutFileFor(m_kind, colourSize, m_paperBox->currentText());
}

// Names match without case. Checks run in order: `speck_prt`, then the option boxes, `noline`,
// `rep_foot`, and finally the base dialog. `speck_prt` is an invalid QVariant until a stock-count
// layout has been chosen this run.
QVariant DocumentPrintDialog::reportValue(const QString &name) const
{
    const QString n = name.toLower();
    if (n == QLatin1String("speck_prt"))
        return runState().stockCountFlag.isEmpty() ? QVariant() : QVariant(runState().stockCountFlag);
    if (QVariant option = m_options.value(n); option.isValid())
        return option;
    if (n == QLatin1String("noline"))
        return !m_preprintedBox->isChecked();
    if (n == QLatin1String("rep_foot"))
        return m_footerEdit->toPlainText();
    return DocumentOutputDialog::reportValue(name);
}
