/*
 * Keeps a per-login list of customers or suppliers in a grid and prints one address label per row,
 * using a report layout chosen from three sheet formats. The grid's in-memory dataset mirrors the
 * ptemp table: each post or delete rewrites all of this login's rows, and the constructor wipes
 * them first. Parties arrive from the party browser through addParties, which posts them all with
 * the post hook switched off and then stores the list once. Printing and the designer both load
 * the chosen layout first, then hand the report a fresh copy of the rows.
 */
#include "output/customerlabeldialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/partybrowser.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CustomerLabelDialog, "Tclabel");

namespace {

// Nine string columns, both in the dataset and in ptemp. The grid shows P01 to P05 and addParties
// fills only those, so P00 and P06 to P08 are stored as whatever the dataset holds.
const QStringList kFields{QStringLiteral("P00"), QStringLiteral("P01"), QStringLiteral("P02"),
                          QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                          QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")};

qdb::Connection &db() { return Connections::instance()->main; }

// Never null: a null value would match no row and leave old rows behind.
QVariantList loginOwner()
{
    auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    return {text(main_comp), text(main_user_no), text(main_user_computer)};
}

// Unpacks a colour stored with red in the low byte and blue in the third byte: 0x00FF00 gives
// green and 0x0000FF gives red.
QColor colourOf(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

struct Format {
    const char *name;
    const char *layout;
};

// formats() and layoutOf() both read this table, so the box list and the lookup stay in step;
// layout paths are relative to main_app_path.
const Format kFormats[] = {{"A4(2X8)", "rep/clabel_1.frf"}, {"A4(2X6)", "rep/clabel_2.frf"},
                           {"A4(2X13)", "rep/clabel_3.frf"}};

} // namespace

QStringList CustomerLabelDialog::formats()
{
    QStringList out;
    for (const Format &f : kFormats)
        out << QString::fromUtf8(f.name);
    return out;
}

// Exact name match. The format box is editable, so typed text that matches no entry gives an empty
// path.
QString CustomerLabelDialog::layoutOf(const QString &format)
{
    for (const Format &f : kFormats)
        if (format == QString::fromUtf8(f.name))
            return QString::fromUtf8(f.layout);
    return {};
}

CustomerLabelDialog::CustomerLabelDialog(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("客戶/廠商標籤列印"));
    m_titleLabel = new QLabel(QStringLiteral("客戶/廠商標籤列印"), this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAutoFillBackground(true);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::Window, colourOf(main_label_color));
    m_titleLabel->setPalette(pal);
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    m_titleLabel->installEventFilter(this);

    m_kindBox = new QComboBox(this);
    m_kindBox->addItems({QStringLiteral("客戶"), QStringLiteral("廠商")});
    m_formatBox = new QComboBox(this);
    m_formatBox->setEditable(true);
    m_formatBox->addItems(formats());
    m_pickButton = new QPushButton(QStringLiteral("選取對象"), this);
    m_deleteButton = new QPushButton(QStringLiteral("刪除對象"), this);
    m_printButton = new QPushButton(QStringLiteral("列印標籤"), this);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);

    for (const QString &f : kFields)
        m_list.defineField(f, qdb::FieldType::String, 50);
    m_list.createDataset();
    m_list.setName(QStringLiteral("ptemp"));
    m_grid = new qui::DBGrid(this);
    m_grid->setDataset(&m_list);
    m_grid->setColumns({qui::GridColumn(QStringLiteral("P01"), QStringLiteral("編號"), 80),
                        qui::GridColumn(QStringLiteral("P02"), QStringLiteral("名稱"), 180),
                        qui::GridColumn(QStringLiteral("P03"), QStringLiteral("聯絡人"), 80),
                        qui::GridColumn(QStringLiteral("P04"), QStringLiteral("地址"), 240),
                        qui::GridColumn(QStringLiteral("P05"), QStringLiteral("電話"), 100)});

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("對象"), this), 0, 0);
    top->addWidget(m_kindBox, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("格式"), this), 0, 2);
    top->addWidget(m_formatBox, 0, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_pickButton, m_deleteButton, m_printButton, m_closeButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickParties(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteParty(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printLabels(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });

    // This runs while the dataset is still empty and before the hooks below are set, so the delete
    // removes old rows and nothing is inserted.
    storeList();   // empties this login's list
    // From here on, each posted or deleted row rewrites the whole stored list.
    m_list.afterPost = [this](qdb::Dataset &) { storeList(); };
    m_list.afterDelete = [this](qdb::Dataset &) { storeList(); };
}

CustomerLabelDialog::~CustomerLabelDialog() = default;

// A mouse release on the title label opens the report designer and is consumed; every other event
// goes on to QDialog.
bool CustomerLabelDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleLabel && event->type() == QEvent::MouseButtonRelease) {
        openDesigner();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A row still being edited is posted so that afterPost stores it before the dialog closes.
void CustomerLabelDialog::done(int result)
{
    if (m_list.isEditing())
        m_list.post();
    QDialog::done(result);
}

// The list is written whole on every change, so the table holds exactly
// what the grid shows, for this login only.
bool CustomerLabelDialog::storeList()
{
    qdb::Connection &conn = db();
    qdb::Transaction transaction(conn);
    bool ok = conn.exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ?"),
                        loginOwner());
    // Records are numbered from 1. The loop stops at the first failed statement, after which the
    // error is shown and commit is not called.
    for (int r = 1; ok && r <= m_list.recordCount(); ++r) {
        QVariantList values = loginOwner();
        for (const QString &f : kFields)
            values << m_list.valueAt(r, f).toString();
        ok = conn.exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01, P02, P03, P04, P05, "
                                      "P06, P07, P08) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
    }
    if (!ok || !transaction.commit()) {
        qui::showDataError(conn.lastError());
        return false;
    }
    return true;
}

void CustomerLabelDialog::addParties(const QList<PickedParty> &parties)
{
    // afterPost is taken out for the loop, so appending n parties stores the list once instead of
    // n times; it is restored before that single storeList call.
    const auto post = std::move(m_list.afterPost);
    m_list.afterPost = nullptr;
    for (const PickedParty &p : parties) {
        m_list.append();
        m_list.fieldByName(QStringLiteral("P01")).setValue(p.number);
        m_list.fieldByName(QStringLiteral("P02")).setValue(p.fullName);
        m_list.fieldByName(QStringLiteral("P03")).setValue(p.contact);
        m_list.fieldByName(QStringLiteral("P04")).setValue(p.address);
        m_list.fieldByName(QStringLiteral("P05")).setValue(p.phone1);
        m_list.post();
    }
    m_list.afterPost = post;
    storeList();
}

void CustomerLabelDialog::pickParties()
{
    // Index 1 of the kind box picks suppliers (S) and anything else picks customers (C); the
    // choice is also written to the global main_cus_type.
    main_cus_type = m_kindBox->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("C");
    const QList<PickedParty> picked = PartyBrowser::pickMany(this, main_cus_type);
    if (!picked.isEmpty())
        addParties(picked);
}

void CustomerLabelDialog::deleteParty()
{
    // An empty list is skipped. A removal fires afterDelete, which stores the list.
    if (!m_list.isEmpty())
        m_list.remove();
}

void CustomerLabelDialog::loadLayout()
{
    const QString layout = layoutOf(m_formatBox->currentText());
    // An unknown format text leaves the report with whatever layout it last loaded.
    if (!layout.isEmpty())
        m_report.loadLayout(QDir(main_app_path).filePath(layout));
}

void CustomerLabelDialog::attachList()
{
    // A pending edit is posted first so the report gets the row as typed.
    if (m_list.isEditing())
        m_list.post();
    auto source = std::make_shared<qrep::TableSource>(kFields);
    for (int r = 1; r <= m_list.recordCount(); ++r) {
        QVariantList row;
        for (const QString &f : kFields)
            row << m_list.valueAt(r, f).toString();
        source->addRow(row);
    }
    // Sources are cleared so each print starts with just this one named source.
    m_report.clearSources();
    m_report.addSource(QStringLiteral("frDBDataSet1"), source);
}

void CustomerLabelDialog::printLabels()
{
    loadLayout();
    attachList();
    m_report.showPreview(this);
}

// The designer gets the same layout and rows as printing, so layout changes can be checked against
// this list.
void CustomerLabelDialog::openDesigner()
{
    loadLayout();
    attachList();
    m_report.design(this);
}
