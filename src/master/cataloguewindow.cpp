/*
 * Shows the company's products that have a picture as cards, ten to a page, all read from the
 * single dataset `m_items`. `openItems` swaps in a new query, goes to the first row and calls
 * `fillPage`. `fillPage` hides every card, then walks up to ten rows from the current cursor and
 * shows a card only for a row whose picture file loads. The cursor is left just past the rows
 * used, so the page buttons work by moving that cursor. Print is the only toolbar action, and it
 * hands the same dataset to the report layout.
 */
#include "master/cataloguewindow.h"
#include "common/likepattern.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/picturefolders.h"
#include "master/productrules.h"
#include "platform/report/report.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CatalogueWindow, "catlog");

namespace {

// Both searches use this column list; `fillPage` reads item_pic, item_name, item_cat, item_label
// and item_p0 from it.
const QString kItemColumns =
    QStringLiteral("select item_no, item_name, item_cat, item_label, item_ps, item_pic, item_p0 from item");

} // namespace

CatalogueWindow::CatalogueWindow(QWidget *owner) : RecordWindow(owner), m_items(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("catlog"));
    setWindowTitle(QStringLiteral("產品型錄"));
    m_items.setName(QStringLiteral("items"));

    m_keywordEdit = new QLineEdit(client());
    m_keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    m_keywordButton = quelt::namedButton(client(), QStringLiteral("搜尋"), QStringLiteral("keywordSearchButton"));
    m_kindBox = new QComboBox(client());
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->setEditable(true);
    m_kindBox->addItems({QStringLiteral("產品大類"), QStringLiteral("產品品牌")});
    // No kind is chosen at first, so `searchKind` adds neither the category nor the brand
    // condition and lists every product with a picture. A typed kind that matches neither caption
    // behaves the same way.
    m_kindBox->setCurrentIndex(-1);
    m_valueBox = new QComboBox(client());
    m_valueBox->setObjectName(QStringLiteral("valueBox"));
    m_valueBox->setEditable(true);
    m_kindButton = quelt::namedButton(client(), QStringLiteral("搜尋"), QStringLiteral("kindSearchButton"));
    m_previousButton = quelt::namedButton(client(), QStringLiteral("上一頁"), QStringLiteral("previousPageButton"));
    m_nextButton = quelt::namedButton(client(), QStringLiteral("下一頁"), QStringLiteral("nextPageButton"));
    connect(m_keywordButton, &QPushButton::clicked, this, [this] { searchKeyword(); });
    connect(m_kindButton, &QPushButton::clicked, this, [this] { searchKind(); });
    // Connected after the items were added and the index cleared, so building the box does not
    // query. In the editable box each typed character changes the text, and each change reruns
    // `fillValues`.
    connect(m_kindBox, &QComboBox::currentTextChanged, this, [this] { fillValues(); });
    connect(m_previousButton, &QPushButton::clicked, this, [this] { previousPage(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextPage(); });

    auto *searches = new QHBoxLayout;
    searches->addWidget(new QLabel(QStringLiteral("關鍵字"), client()));
    searches->addWidget(m_keywordEdit);
    searches->addWidget(m_keywordButton);
    searches->addSpacing(20);
    searches->addWidget(m_kindBox);
    searches->addWidget(m_valueBox);
    searches->addWidget(m_kindButton);
    searches->addStretch(1);
    searches->addWidget(m_previousButton);
    searches->addWidget(m_nextButton);

    // Ten cards in two rows of five.
    auto *cards = new QGridLayout;
    // The slot gives the grid position: slot 7 goes to row 7/5 = 1, column 7%5 = 2. The panel is
    // FrameSize+2 = 177 pixels square, leaving a one-pixel border around the picture, which is
    // placed inside the panel.
    for (int slot = 0; slot < CardsPerPage; ++slot) {
        Card &c = m_cards[size_t(slot)];
        auto *holder = new QVBoxLayout;
        c.panel = new QFrame(client());
        c.panel->setObjectName(QStringLiteral("cardPanel%1").arg(slot + 1));
        c.panel->setFixedSize(FrameSize + 2, FrameSize + 2);
        c.panel->setAutoFillBackground(true);
        qui::setBackground(c.panel, 0xFFFFFF);
        c.picture = new QLabel(c.panel);
        c.picture->setObjectName(QStringLiteral("cardPicture%1").arg(slot + 1));
        c.picture->setScaledContents(true);
        c.name = new QLabel(client());
        c.name->setObjectName(QStringLiteral("cardName%1").arg(slot + 1));
        c.lines = new QListWidget(client());
        c.lines->setObjectName(QStringLiteral("cardLines%1").arg(slot + 1));
        c.lines->setFixedSize(FrameSize + 2, 55);
        c.lines->setAutoFillBackground(true);
        c.lines->setStyleSheet(QStringLiteral("background-color: #C0DCC0;"));
        holder->addWidget(c.panel);
        holder->addWidget(c.name);
        holder->addWidget(c.lines);
        holder->addStretch(1);
        cards->addLayout(holder, slot / 5, slot % 5);
    }
    auto *layout = new QVBoxLayout(client());
    layout->addLayout(searches);
    layout->addLayout(cards, 1);

    // This changes the working directory of the whole process, not just of this window, so later
    // relative paths resolve against the application path.
    if (!main_app_path.isEmpty())
        QDir::setCurrent(main_app_path);
    fillPage();
    updateActions();
}

void CatalogueWindow::updateActions()
{
    RecordToolbar *t = toolbar();
    // Records are only browsed and printed here, so all editing and navigation buttons stay off.
    // Print follows the user's rights.
    for (QToolButton *b : {t->addButton(), t->deleteButton(), t->saveButton(), t->cancelButton(), t->previousButton(),
                           t->nextButton(), t->approveButton(), t->withdrawButton()})
        b->setEnabled(false);
    t->printButton()->setEnabled(rights().print);
}

void CatalogueWindow::openItems(const QString &sql, const QVariantList &params)
{
    m_items.close();
    m_items.setSql(sql);
    m_items.setParams(params);
    // On a failed open the error is shown. `fillPage` then finds the dataset inactive and leaves
    // every card hidden.
    if (!m_items.open())
        quelt::dataError(m_items.lastError());
    m_items.first();
    fillPage();
}

void CatalogueWindow::searchKeyword()
{
    const QString k = quelt::literalContainsPattern(m_keywordEdit->text());
    // In number order, so that pages always hold the same products.
    openItems(kItemColumns
                  + QStringLiteral(" where comp = ? and (item_no like ? escape '!' or item_name like ? escape '!' or "
                                   "item_cat like ? escape '!' "
                                   "or item_label like ? escape '!') and item_pic <> '' order by item_no"),
              {main_comp, k, k, k, k});
}

void CatalogueWindow::searchKind()
{
    // The chosen value is compared exactly. An empty value box therefore matches only products
    // whose category or brand is empty.
    QString sql = kItemColumns + QStringLiteral(" where comp = ?");
    QVariantList values{main_comp};
    if (m_kindBox->currentText() == QStringLiteral("產品大類")) {
        sql += QStringLiteral(" and item_cat = ?");
        values << m_valueBox->currentText();
    } else if (m_kindBox->currentText() == QStringLiteral("產品品牌")) {
        sql += QStringLiteral(" and item_label = ?");
        values << m_valueBox->currentText();
    }
    openItems(sql + QStringLiteral(" and item_pic <> '' order by item_no"), values);
}

void CatalogueWindow::fillValues()
{
    // With no recognised kind, no cat_type condition is added, so the box offers every code-list
    // entry of the company.
    QString sql = QStringLiteral("select cat_name from catlog where comp = ?");
    QVariantList values{main_comp};
    if (m_kindBox->currentText() == QStringLiteral("產品大類")) {
        sql += QStringLiteral(" and cat_type = 'C'");
    } else if (m_kindBox->currentText() == QStringLiteral("產品品牌")) {
        sql += QStringLiteral(" and cat_type = 'L'");
    }
    m_valueBox->clear();
    for (const QVariantList &row :
         Connections::instance()->main.rows(sql + QStringLiteral(" order by cat_name"), values))
        m_valueBox->addItem(row.value(0).toString());
}

void CatalogueWindow::fillPage()
{
    // Cards are hidden first so that nothing from the previous page stays visible when fewer rows
    // remain.
    for (Card &c : m_cards) {
        c.panel->hide();
        c.name->hide();
        c.lines->hide();
    }
    if (!m_items.isActive())
        return;
    const QString folder = quelt::pictureFolder();
    for (Card &c : m_cards) {
        if (m_items.eof())
            break;
        // The stored file name is appended to the folder as it is; no separator is added here.
        const QString path = folder + m_items.fieldByName(QStringLiteral("item_pic")).asString();
        QImage image;
        // A missing or unreadable file leaves its card hidden, but `next()` below still uses up
        // the row. A page can therefore show gaps and fewer than ten cards.
        if (QFileInfo(path).isFile() && QImageReader(path).read(&image)) {
            c.picture->setPixmap(QPixmap::fromImage(image));
            // Shifted by (1,1) to sit inside the panel's one-pixel border.
            c.picture->setGeometry(quelt::fitPicture(image.size(), FrameSize, true).translated(1, 1));
            c.lines->clear();
            c.lines->addItems({QStringLiteral("大類:") + m_items.fieldByName(QStringLiteral("item_cat")).asString(),
                               QStringLiteral("品牌:") + m_items.fieldByName(QStringLiteral("item_label")).asString(),
                               QStringLiteral("定價:") + m_items.fieldByName(QStringLiteral("item_p0")).asString()});
            c.name->setText(m_items.fieldByName(QStringLiteral("item_name")).asString());
            c.panel->show();
            c.picture->show();
            c.name->show();
            c.lines->show();
        }
        m_items.next();
    }
}

void CatalogueWindow::nextPage()
{
    // The cursor already stands after the page shown, so filling again gives the next ten rows. At
    // the end of the list every card is hidden and the page is blank.
    fillPage();
}

void CatalogueWindow::previousPage()
{
    // After a fill the cursor is ten rows past the page's start, so twenty rows back reaches the
    // previous page. For example, with rows 11–20 shown the cursor is at 21; moving back twenty
    // gives 1, and the page shows rows 1–10.
    if (m_items.isActive())
        m_items.moveBy(-2 * CardsPerPage);
    fillPage();
}

QVariant CatalogueWindow::reportVariable(const QString &name)
{
    // The name is matched without regard to case; any other name gives an empty QVariant.
    if (name.compare(QLatin1String("picpath"), Qt::CaseInsensitive) == 0)
        return quelt::pictureFolder();
    return QVariant();
}

void CatalogueWindow::print()
{
    qrep::Report report;
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    report.loadLayout(QDir(folder).filePath(QStringLiteral("rep/piclist.frf")));
    report.addDataset(QStringLiteral("frDBDataSet1"), &m_items);
    // The handler captures nothing and forwards to the static `reportVariable`.
    report.setVariableHandler([](const QString &name) { return reportVariable(name); });
    report.showPreview(this);
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}
