/*
 * Fills and prints a cheque from a payee, an amount and a date, using a layout file chosen from
 * the company's stored cheque layouts. The constructor builds the form, derives the amount in
 * capitals and splits the date into year, month and day. It then opens the layouts dataset with
 * cached updates, so edits made in the hidden layout panel reach the database only through "存檔" or
 * "刪除". The current layout row gives the file path. print loads that file and answers the report's
 * variables from the form boxes, and design opens the same file in the designer. Scrolling, saving
 * and removing all refresh which buttons are enabled.
 */
#include "receivables/chequeprintdialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/chequerules.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/titleclick.h"

namespace {

const QString kChequeLayout = QStringLiteral("支票");

QString programFolder()
{
    // An empty main_app_path falls back to the process's current directory, so layout files are
    // then looked for under its rep folder.
    return main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
}

} // namespace

ChequePrintDialog::ChequePrintDialog(QWidget *owner, const QString &payee, const QString &amount, const QString &date)
    : QDialog(owner), m_layouts(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("checkrep"));
    setWindowTitle(QStringLiteral("支票列印"));
    m_layouts.setName(QStringLiteral("layouts"));
    m_layouts.setCachedUpdates(true);
    // qrowid is the key the cached updates use to find each row when they write edits and deletes
    // back.
    m_layouts.setKeyFields({QStringLiteral("qrowid")});
    m_layouts.setSql(QStringLiteral("select * from report where rep_type = ? and comp = ? order by qrowid"));
    m_layouts.setParams({kChequeLayout, main_comp});
    // Rows added here belong to the company's cheque layouts.
    m_layouts.onNewRecord = [](qdb::Dataset &rows) {
        rows.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        rows.fieldByName(QStringLiteral("rep_type")).setAsString(kChequeLayout);
    };
    // Each scroll re-runs updateButtons, which enables the buttons that need a layout only while
    // the list has rows.
    m_layouts.afterScroll = [this](qdb::Dataset &) { updateButtons(); };

    m_title = new QLabel(QStringLiteral("支票列印"), this);
    m_title->setObjectName(QStringLiteral("title"));
    // Clicking the title opens the designer even while "編輯格式" is disabled; design itself does
    // nothing without a layout file.
    quelt::runOnTitleClick(m_title, [this] { design(); });
    auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_payee = box("payee");
    m_capitals = box("capitals");
    m_amount = box("amount");
    m_year = box("year");
    m_month = box("month");
    m_day = box("day");
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("受款人"), this), 0, 0);
    form->addWidget(m_payee, 0, 1, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("金額(大寫)"), this), 1, 0);
    form->addWidget(m_capitals, 1, 1, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("金額"), this), 2, 0);
    form->addWidget(m_amount, 2, 1, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("年"), this), 3, 0);
    form->addWidget(m_year, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("月"), this), 3, 2);
    form->addWidget(m_month, 3, 3);
    form->addWidget(new QLabel(QStringLiteral("日"), this), 3, 4);
    form->addWidget(m_day, 3, 5);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_chooseButton = button(QStringLiteral("選取支票"), "chooseButton");
    m_designButton = button(QStringLiteral("編輯格式"), "designButton");
    m_printButton = button(QStringLiteral("列印支票"), "printButton");
    m_leaveButton = button(QStringLiteral("離開"), "leaveButton");
    m_designButton->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    m_printButton->setShortcut(QKeySequence(QStringLiteral("Alt+P")));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_chooseButton, m_designButton, m_printButton, m_leaveButton})
        buttons->addWidget(b);

    m_layoutPanel = new QWidget(this);
    m_layoutPanel->setObjectName(QStringLiteral("layoutPanel"));
    m_list = new StripedGrid(m_layoutPanel);
    m_list->grid()->setColumns({{QStringLiteral("rep_memo"), QStringLiteral("銀行"), 160},
                                {QStringLiteral("rep_file"), QStringLiteral("檔名"), 160}});
    m_list->grid()->setDataset(&m_layouts);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), m_layoutPanel);
    m_saveButton = new QPushButton(QStringLiteral("存檔"), m_layoutPanel);
    m_removeButton = new QPushButton(QStringLiteral("刪除"), m_layoutPanel);
    auto *panel = new QVBoxLayout(m_layoutPanel);
    panel->addWidget(m_list, 1);
    auto *panelButtons = new QHBoxLayout;
    for (QPushButton *b : {m_closeButton, m_saveButton, m_removeButton})
        panelButtons->addWidget(b);
    panel->addLayout(panelButtons);
    // The layout panel starts hidden. "選取支票" shows it, and its "關閉" hides it again.
    m_layoutPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_layoutPanel, 1);

    connect(m_chooseButton, &QPushButton::clicked, this, [this] { showLayouts(); });
    connect(m_designButton, &QPushButton::clicked, this, [this] { design(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(m_leaveButton, &QPushButton::clicked, this, [this] { close(); });
    connect(m_closeButton, &QPushButton::clicked, m_layoutPanel, &QWidget::hide);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveLayouts(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeLayout(); });

    m_payee->setText(payee);
    m_amount->setText(amount);
    // The capitals text is derived from the amount string. If the conversion fails, that box stays
    // empty and the error is shown, but the dialog still opens.
    const quelt::Expected<QString> capitals = quelt::cheque::amountInCapitals(amount);
    if (capitals)
        m_capitals->setText(*capitals);
    else
        quelt::dataError(capitals.message());
    const quelt::cheque::ChequeDateParts parts = quelt::cheque::splitChequeDate(date);
    m_year->setText(parts.year);
    m_month->setText(parts.month);
    m_day->setText(parts.day);

    // The layouts open after the form is filled. If the open fails, the error is shown and
    // updateButtons keeps print, design and remove disabled, because the dataset is not active.
    if (!m_layouts.open())
        quelt::dataError(m_layouts.lastError());
    updateButtons();
}

void ChequePrintDialog::run(QWidget *owner, const QString &payee, const QString &amount, const QString &date)
{
    ChequePrintDialog dialog(owner, payee, amount, date);
    qui::execModal(dialog);
    // The main window's bar is refreshed after the modal dialog has closed.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

void ChequePrintDialog::showLayouts()
{
    m_layoutPanel->show();
}

void ChequePrintDialog::saveLayouts()
{
    // A row still being edited is first posted into the cache. If that post is refused, nothing is
    // sent and the buttons are left as they were.
    if (m_layouts.isEditing() && !m_layouts.post())
        return;
    // Sends the cached inserts, edits and deletes to the database in one call.
    if (!m_layouts.updateBatch())
        quelt::dataError(m_layouts.lastError());
    updateButtons();
}

void ChequePrintDialog::removeLayout()
{
    // Removing from an empty list does nothing.
    if (m_layouts.isEmpty())
        return;
    // The removal is sent at once through updateBatch rather than waiting for "存檔", and that call
    // also sends any other changes pending in the cache.
    if (!m_layouts.remove() || !m_layouts.updateBatch())
        quelt::dataError(m_layouts.lastError());
    updateButtons();
}

QString ChequePrintDialog::layoutPath() const
{
    // With no open list or no rows the path is empty, which print and design both take as nothing
    // to do.
    if (!m_layouts.isActive() || m_layouts.isEmpty())
        return {};
    const QString file = m_layouts.fieldByName(QStringLiteral("rep_file")).asString().trimmed();
    // A blank rep_file also gives an empty path. Otherwise the trimmed name is joined under the
    // program folder's rep subfolder; for example, " bank1 " becomes <program folder>/rep/bank1.
    return file.isEmpty() ? QString() : QDir(programFolder()).filePath(QStringLiteral("rep/") + file);
}

QVariant ChequePrintDialog::reportValue(const QString &name) const
{
    // Maps the layout's variable names to the form boxes, compared case-insensitively: "CHECK_Y"
    // gets the year box's text. An unknown name gets an invalid QVariant.
    const std::pair<const char *, QLineEdit *> boxes[] = {{"check_name", m_payee},  {"check_num", m_capitals},
                                                          {"check_num1", m_amount}, {"check_y", m_year},
                                                          {"check_m", m_month},     {"check_d", m_day}};
    for (const auto &[variable, box] : boxes)
        if (name.compare(QLatin1String(variable), Qt::CaseInsensitive) == 0)
            return box->text();
    return {};
}

void ChequePrintDialog::print()
{
    const QString path = layoutPath();
    if (path.isEmpty())
        return;
    m_report.clearSources();
    if (!m_report.loadLayout(path)) {
        quelt::dataError(m_report.lastError());
        return;
    }
    // The handler calls reportValue whenever the report asks for a value, so it prints the boxes'
    // texts as they are at that moment, including edits made after the dialog opened.
    m_report.setVariableHandler([this](const QString &name) { return reportValue(name); });
    m_report.showPreview(this);
}

void ChequePrintDialog::design()
{
    const QString path = layoutPath();
    if (!path.isEmpty())
        qrep::openDesigner(path, this);
}

void ChequePrintDialog::updateButtons()
{
    // Print, design and remove share one condition: an open layout list with at least one row.
    const bool any = m_layouts.isActive() && !m_layouts.isEmpty();
    m_printButton->setEnabled(any);
    m_designButton->setEnabled(any);
    m_removeButton->setEnabled(any);
}
