/*
 * The revaluation and devaluation slip windows: registrars under "forre" and "forim" build one
 * window per kind. On rows 2 and 3 of the shared detail form, each window lays out the kind's
 * title, six read-only values copied from the register, and a group with the kind's accumulation
 * and amount. It then calls finishForm() and start(). The overrides pass the window's kind, the
 * global company and user, and the main connection on to the assetvaluerules functions; the shared
 * window calls them to list, number, save, delete, approve, print and look up slips. showAsset()
 * fills the copies for a new slip, and showOwnFields() fills them from the current row.
 */
#include "assets/assetvalueslipwindow.h"

#include <QFont>
#include <QGroupBox>

#include "assets/assetvaluepicker.h"
#include "assets/assetwindowsupport.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "shell/titleclick.h"
#include "shell/windowregistry.h"

namespace assets = quelt::assets;

namespace {

qdb::Connection &db()
{
    return assets::mainDb();
}

QWidget *openKind(const char *name, QWidget *owner)
{
    // valueKindOf() is only given the two Names it knows, so the pointer it returns here is
    // dereferenced directly.
    return new AssetValueSlipWindow(*assets::valueKindOf(QString::fromLatin1(name)), owner);
}

const quelt::WindowRegistrar revaluationWindow("forre",
                                               [](QWidget *owner) -> QWidget * { return openKind("forre", owner); });
const quelt::WindowRegistrar devaluationWindow("forim",
                                               [](QWidget *owner) -> QWidget * { return openKind("forim", owner); });

// The register's values a slip copies, in the order the window shows them.
const char *const kCopiedFields[] = {"for_care", "for_add", "for_dep", "for_state", "for_gdata"};

QString figureText(double value)
{
    // Up to 15 significant digits and no trailing zeros, e.g. 1200 shows as "1200" and 1234.5 as
    // "1234.5".
    return QString::number(value, 'g', 15);
}

} // namespace

// Both kinds print with the same layout; prepareReport() tells them apart by its variables.
AssetValueSlipWindow::AssetValueSlipWindow(const assets::ValueKind &kind, QWidget *owner)
    : AssetSlipWindow(owner, {QStringLiteral("re_no"), QStringLiteral("re_data"), QStringLiteral("re_memo"),
                              QStringLiteral("forre.frf")}),
      m_kind(&kind)
{
    setObjectName(kind.windowName);
    setWindowTitle(kind.title);
    const QString word = kind.word.right(2); // "增值" / "減值"
    // The kind's own accumulation and amount.
    slipGrid()->grid()->setColumns(
        valueSlipColumns({QStringLiteral("re_data"), QStringLiteral("re_no"), QStringLiteral("for_no"),
                          QStringLiteral("for_name"), QStringLiteral("for_care"), QStringLiteral("for_dep"),
                          QStringLiteral("for_state"), QStringLiteral("for_add"), QStringLiteral("for_gdata"),
                          QStringLiteral("for_get"), kind.accumulation, kind.amount, QStringLiteral("re_memo")}));

    QWidget *detail = detailArea();
    m_titleLabel = new QLabel(kind.title, detail);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont big = m_titleLabel->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_titleLabel->setFont(big);
    // The title opens the designer on the layout printed last (an empty one before).
    quelt::runOnTitleClick(m_titleLabel, [this] { report().design(this); });

    auto *copies = new QGroupBox(detail);
    auto *copiesForm = new QGridLayout(copies);
    const char *const captions[] = {"保管人", "存放地點", "保管部門", "目前狀況", "取得日期", "取得成本"};
    // Two copies to a row: for i=3, the label goes to row 1, column 2, and the edit to column 3.
    for (int i = 0; i < 6; ++i) {
        m_copies[i] = new QLineEdit(copies);
        m_copies[i]->setReadOnly(true);
        copiesForm->addWidget(new QLabel(QString::fromUtf8(captions[i]), copies), i / 2, (i % 2) * 2);
        copiesForm->addWidget(m_copies[i], i / 2, (i % 2) * 2 + 1);
    }
    auto *amounts = new QGroupBox(kind.word, detail);
    amounts->setObjectName(QStringLiteral("amountGroup"));
    auto *amountForm = new QGridLayout(amounts);
    m_accumulationEdit = new QLineEdit(amounts);
    m_accumulationEdit->setObjectName(QStringLiteral("accumulationEdit"));
    m_accumulationEdit->setReadOnly(true);
    m_amountEdit = new QLineEdit(amounts);
    m_amountEdit->setObjectName(QStringLiteral("amountEdit"));
    amountForm->addWidget(new QLabel(word + QStringLiteral("累計"), amounts), 0, 0);
    amountForm->addWidget(m_accumulationEdit, 0, 1);
    amountForm->addWidget(new QLabel(word + QStringLiteral("金額"), amounts), 1, 0);
    amountForm->addWidget(m_amountEdit, 1, 1);

    QGridLayout *form = detailForm();
    // The title spans five columns on row 2, with the copies in columns 0–2 and the amounts in 3–4
    // on row 3. The memo starts at row 4, and start() runs last, once every field exists.
    form->addWidget(m_titleLabel, 2, 0, 1, 5, Qt::AlignHCenter);
    form->addWidget(copies, 3, 0, 1, 3);
    form->addWidget(amounts, 3, 3, 1, 2);
    finishForm(4, QStringLiteral("備註"));
    start();
}

QStringList AssetValueSlipWindow::copiedValues() const
{
    QStringList values;
    for (QLineEdit *e : m_copies)
        values << e->text();
    return values;
}

void AssetValueSlipWindow::showCopies(const QStringList &values, const QString &accumulation)
{
    // values.value(i) is empty past the list's end, so an empty list clears all six.
    for (int i = 0; i < 6; ++i)
        m_copies[i]->setText(values.value(i));
    m_accumulationEdit->setText(accumulation);
}

void AssetValueSlipWindow::showOwnFields(bool fresh)
{
    // The amount is cleared first, so a new slip or an empty list shows none.
    m_amountEdit->clear();
    if (fresh) {
        showCopies({}, QString());
        return;
    }
    QStringList values;
    for (const char *f : kCopiedFields)
        values << text(f);
    const auto figure = [this](const QString &field) { return figureText(slips().fieldByName(field).asDouble()); };
    values << figure(QStringLiteral("for_get"));
    showCopies(values, figure(m_kind->accumulation));
    // The amount is shown only when there is a current row.
    if (slips().isActive() && !slips().isEmpty())
        m_amountEdit->setText(figure(m_kind->amount));
}

void AssetValueSlipWindow::lockOwnFields(bool fresh)
{
    // The amount of a saved slip never changes.
    m_amountEdit->setReadOnly(!fresh);
}

quelt::Result AssetValueSlipWindow::showAsset(const QString &number)
{
    // An empty number clears the asset, the name and the copies; the amount is left as it is.
    if (number.isEmpty()) {
        assetEdit()->clear();
        nameLabel()->clear();
        showCopies({}, QString());
        return {};
    }
    const auto asset = assets::readValueAsset(db(), *m_kind, main_comp, number);
    if (!asset)
        return asset.result();
    // The edit shows the register's number for the asset, not the text as typed.
    assetEdit()->setText(asset->number);
    nameLabel()->setText(asset->name);
    showCopies(
        {asset->custodian, asset->place, asset->department, asset->state, asset->acquired, figureText(asset->cost)},
        figureText(asset->accumulated));
    return {};
}

quelt::Result AssetValueSlipWindow::openSlips(const QString &text)
{
    return assets::openValueSlips(slips(), *m_kind, main_comp, text);
}

quelt::Expected<QString> AssetValueSlipWindow::proposeNumber(const QString &date)
{
    return assets::nextValueNumber(db(), *m_kind, main_comp, date);
}

quelt::Expected<quelt::NumberClaim> AssetValueSlipWindow::saveNewSlip(const QString &date, const QString &number,
                                                                      const QString &asset, const QString &memo)
{
    // The amount goes on as typed; saveNewValueSlip() checks it.
    const assets::ValueSlip slip{main_comp, number, date, asset, m_amountEdit->text(), memo};
    return assets::saveNewValueSlip(db(), *m_kind, slip, main_user_name, assets::todayText());
}

quelt::Result AssetValueSlipWindow::saveMemo(const QString &number, const QString &memo)
{
    return assets::saveValueMemo(db(), main_comp, number, memo, main_user_name, assets::todayText());
}

quelt::Result AssetValueSlipWindow::deleteSlip(const QString &number)
{
    return assets::deleteValueSlip(db(), main_comp, number);
}

quelt::Result AssetValueSlipWindow::writeApproval(const QString &number, const QString &by, const QString &on)
{
    // The listed slips go along to writeShownSlipApproval().
    return assets::writeValueApproval(db(), main_comp, number, by, on, slips());
}

quelt::Result AssetValueSlipWindow::openPrinted(qdb::Dataset &printed, const QString &number)
{
    return assets::openValueSlip(printed, *m_kind, main_comp, number);
}

std::optional<QString> AssetValueSlipWindow::lookUpSlips()
{
    // The window lists the one slip chosen.
    const auto chosen = AssetValuePicker::pick(*m_kind, this);
    // Nothing is returned when the lookup is left or when, as dataError() judges the opening, the
    // chosen slip could not be read; otherwise slips() holds that one slip.
    if (!chosen || !quelt::dataError(assets::openValueSlip(slips(), *m_kind, main_comp, chosen->number)))
        return std::nullopt;
    return chosen->number;
}

void AssetValueSlipWindow::prepareReport()
{
    // These variables let the one shared layout print the title and kind word of either kind.
    report().setVariable(QStringLiteral("title"), m_kind->title);
    report().setVariable(QStringLiteral("re_type"), m_kind->word);
}
