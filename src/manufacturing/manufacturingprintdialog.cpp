/*
 * The print dialog of the manufacturing orders, registered under "indusrep". The constructor makes
 * the option boxes, hides the amounts box, lays out the other three, then lets `applyKind` shape
 * the party controls and listing columns for `m_kind` before `start` runs with that kind's title.
 * One static run state is shared by every instance for the program's run. `chooseLayout` picks the
 * report file by kind, and `reportValue` answers its own report names first, then the option
 * boxes, then the base dialog.
 */
#include "manufacturing/manufacturingprintdialog.h"

#include "common/globals.h"
#include "master/picturefolders.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ManufacturingPrintDialog, "indusrep");

namespace {

const QString kProduction = QStringLiteral("製令");

} // namespace

DocumentOutputDialog::RunState &ManufacturingPrintDialog::runState()
{
    // A function-local static made on first call; every dialog gets this same object, so choices
    // carry over from one opening to the next.
    static RunState state;
    return state;
}

void ManufacturingPrintDialog::forgetRunState()
{
    // Assigning a default-made state makes the next dialog start as if none had run before it.
    runState() = RunState();
}

QString ManufacturingPrintDialog::titleOf(const QString &kind)
{
    if (kind == QStringLiteral("代工"))
        return QStringLiteral("客戶代工單");
    if (kind == QStringLiteral("託工"))
        return QStringLiteral("廠商託工單");
    if (kind == kProduction)
        return QStringLiteral("生產製令單");
    // Any other word, empty included, gives the literal "title".
    return QStringLiteral("title");
}

ManufacturingPrintDialog::ManufacturingPrintDialog(QWidget *owner)
    : DocumentOutputDialog(owner, QStringLiteral("indusrep"), QStringLiteral("單據列印"), runState())
{
    m_options = makeOptionBoxes();
    // Amounts always print; the box is never offered.
    m_options.amounts->hide();
    // The amounts box stays out of the row; these three go in this order, and the stretch after
    // them keeps them to the left.
    for (QCheckBox *b : {m_options.colourSize, m_options.components, m_options.descriptions})
        optionsRow()->addWidget(b);
    optionsRow()->addStretch(1);
    partyLabel()->setText(QStringLiteral("客戶"));
    // Must come before `start`, so the party controls and columns already fit the kind when the
    // dialog opens with its title.
    applyKind();
    start(titleOf(m_kind));
}

void ManufacturingPrintDialog::applyKind()
{
    const bool production = m_kind == kProduction;
    // A production order has no party range, so all five range controls are hidden for it and
    // shown for the others.
    for (QWidget *w : std::initializer_list<QWidget *>{partyLabel(), partyFromEdit(), partyToEdit(), partyFromButton(),
                                                       partyToButton()})
        w->setVisible(!production);
    // A production order lists kind, date, number, clerk and department;
    // the others their party and amounts.
    auto column = [production](const char *field, const char *title, int width, bool partyColumn) {
        qui::GridColumn c(QLatin1String(field), QString::fromUtf8(title), width);
        // With production true, a party column (`partyColumn` true) gets true != true, so it is
        // hidden, while "部門" (false) shows; for the other kinds it is the reverse.
        c.visible = partyColumn != production;
        return c;
    };
    // The store column is hidden for every kind.
    qui::GridColumn store(QStringLiteral("stock_store"), QStringLiteral("倉庫"), 70);
    store.visible = false;
    qui::GridColumn kind(QStringLiteral("stock_type"), QStringLiteral("類別"), 79);
    qui::GridColumn date(QStringLiteral("stock_date"), QStringLiteral("日期"), 84);
    qui::GridColumn number(QStringLiteral("stock_no"), QStringLiteral("單號"), 101);
    qui::GridColumn clerk(QStringLiteral("stock_save"), QStringLiteral("登錄人"), 90);
    grid()->setColumns({kind, date, number, clerk, column("stock_ip", "對象編號", 95, true),
                        column("stock_name", "名稱", 171, true), column("stock_cash", "幣別", 51, true),
                        column("stock_sum", "小計", 80, true), column("stock_text", "稅金", 80, true),
                        column("stock_option", "加扣款", 80, true), column("stock_total", "總計", 80, true),
                        column("stock_part", "部門", 100, false), store});
}

void ManufacturingPrintDialog::showOutputs()
{
    DocumentOutputDialog::showOutputs();
    // Printing is done from the preview.
    printButton()->hide();
}

QString ManufacturingPrintDialog::chooseLayout()
{
    return m_kind == kProduction ? QStringLiteral("rep/indus2.frf") : QStringLiteral("rep/indus1.frf");
}

QVariant ManufacturingPrintDialog::reportValue(const QString &name) const
{
    // Names are compared in lower case, so "SPECK_PRT" matches too; the base class still gets the
    // name as it was passed.
    const QString n = name.toLower();
    if (n == QLatin1String("speck_prt"))
        return m_options.colourSize->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // An invalid value means the name is no option flag, so the lookup falls through to the names
    // below.
    if (QVariant option = m_options.value(n); option.isValid())
        return option;
    if (n == QLatin1String("dbimage"))
        return quelt::pictureFolder();
    // No letterhead picture: the company's title prints.
    if (n == QLatin1String("pichead"))
        return {};
    return DocumentOutputDialog::reportValue(name);
}
