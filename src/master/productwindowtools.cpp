// The product window's tools around the product row: its five pictures, the
// EAN-13 check digit of a new number, the web page text, the list's
// spreadsheet export and the copies of products.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QSaveFile>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listexport.h"
#include "shell/outputfile.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/picturefolders.h"
#include "master/productrules.h"
#include "master/productwindow.h"
#include "platform/office/textcodec.h"
#include "platform/office/xlsxwriter.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/systools.h"

namespace {

// The first entry takes every listed picture type at once; the others take one type each.
const QString kPictureFilter =
    QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.gif *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                   "Bitmaps (*.bmp);;Icons (*.ico);;GIF (*.gif);;PNG (*.png)");

// Product fields holding the five picture file names. Index i belongs to picture slot i.
const char *const kPictureFields[] = {"item_pic", "item_pic2", "item_pic3", "item_pic4", "item_pic5"};

// The list's first eleven columns, as the export writes them.
const char *const kExportFields[] = {"item_no", "item_name", "item_label", "item_cat", "item_cat1", "item_ps",
                                     "item_p0", "item_p1",   "item_p2",    "item_p3",  "item_p4"};

// main_app_path when it is set, otherwise the current directory.
QString programFolder()
{
    return main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
}

bool isDefaultPictureFolder()
{
    return link_pic_path.isEmpty() || link_pic_path == QLatin1String(".\\image\\");
}

} // namespace

// A replaceable hook for picking a file. The default dialog returns an empty string on cancel,
// which every caller here treats as no choice.
std::function<QString(QWidget *, const QString &, const QString &)> ProductWindow::chooseFile =
    [](QWidget *parent, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    };

// --- controls

QWidget *ProductWindow::makePictureSlot(QWidget *parent, int index)
{
    // The caption and picture labels cover the same fixed square, and the caption carries the
    // message when there is no picture. The first picture's name may be up to 50 characters long,
    // the others up to 30.
    PictureSlot &slot = m_pictures[size_t(index)];
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pictureBox%1").arg(index + 1));
    slot.panel = new QFrame(box);
    slot.panel->setObjectName(QStringLiteral("picturePanel%1").arg(index + 1));
    slot.panel->setFixedSize(PictureFrame, PictureFrame);
    slot.panel->setAutoFillBackground(true);
    qui::setBackground(slot.panel, 0xFFFFFF);
    slot.caption = new QLabel(slot.panel);
    slot.caption->setObjectName(QStringLiteral("pictureCaption%1").arg(index + 1));
    slot.caption->setAlignment(Qt::AlignCenter);
    slot.caption->setGeometry(0, 0, PictureFrame, PictureFrame);
    slot.picture = new QLabel(slot.panel);
    slot.picture->setObjectName(QStringLiteral("picture%1").arg(index + 1));
    slot.picture->setScaledContents(true);
    slot.picture->setGeometry(0, 0, PictureFrame, PictureFrame);
    slot.nameEdit = new qui::DBEdit(box);
    slot.nameEdit->setObjectName(QStringLiteral("pictureNameEdit%1").arg(index + 1));
    // The editor is bound to the product's picture field, so typing a name edits the product row.
    slot.nameEdit->setDataField(&m_products, QString::fromLatin1(kPictureFields[index]));
    slot.nameEdit->setMaxLength(index == 0 ? 50 : 30);
    slot.browseButton =
        quelt::namedButton(box, QStringLiteral("瀏覽"), QStringLiteral("pictureBrowseButton%1").arg(index + 1));
    connect(slot.browseButton, &QPushButton::clicked, this, [this, index] { choosePicture(index); });
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("圖檔"), box));
    nameRow->addWidget(slot.nameEdit, 1);
    nameRow->addWidget(slot.browseButton);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(slot.panel);
    layout->addLayout(nameRow);
    layout->addStretch(1);
    return box;
}

void ProductWindow::buildPicturesPage(QWidget *page)
{
    auto *row = new QHBoxLayout(page);
    // Lays out the slots from index 1 up to PictureCount - 1. showPictures skips any slot whose
    // panel was never made.
    for (int i = 1; i < PictureCount; ++i)
        row->addWidget(makePictureSlot(page, i));
    row->addStretch(1);
}

void ProductWindow::buildWebPage(QWidget *page, QLayout *into)
{
    auto *title = new QLabel(QStringLiteral("產品網頁資料"), page);
    m_webMemo = new qui::DBMemo(page);
    m_webMemo->setObjectName(QStringLiteral("webMemo"));
    m_webMemo->setDataField(&m_products, QStringLiteral("item_web"));
    m_webMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_webLoadButton = quelt::namedButton(page, QStringLiteral("載入"), QStringLiteral("webLoadButton"));
    m_webPreviewButton = quelt::namedButton(page, QStringLiteral("預覽"), QStringLiteral("webPreviewButton"));
    connect(m_webLoadButton, &QPushButton::clicked, this, [this] { loadWebPage(); });
    connect(m_webPreviewButton, &QPushButton::clicked, this, [this] { previewWebPage(); });
    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(m_webLoadButton);
    head->addWidget(m_webPreviewButton);
    // The cast needs into to be a vertical layout, which buildDetailPages passes.
    auto *column = static_cast<QVBoxLayout *>(into);
    column->addLayout(head);
    column->addWidget(m_webMemo, 1);
}

void ProductWindow::buildToolControls()
{
    // The export and copy buttons sit on a row at the bottom of the client, followed by the hidden
    // copy panel. client()'s layout is cast to a vertical one, so it must be one.
    m_exportButton = quelt::namedButton(client(), QStringLiteral("匯出 EXCEL"), QStringLiteral("exportButton"));
    m_copyButton = quelt::namedButton(client(), QStringLiteral("拷貝"), QStringLiteral("copyButton"));
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(m_copyButton, &QPushButton::clicked, this, [this] { showCopyPanel(); });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_exportButton);
    row->addWidget(m_copyButton);
    static_cast<QVBoxLayout *>(client()->layout())->addLayout(row);
    buildCopyPanel();
    static_cast<QVBoxLayout *>(client()->layout())->addWidget(m_copyPanel);
}

void ProductWindow::buildCopyPanel()
{
    m_copyPanel = new QFrame(client());
    m_copyPanel->setObjectName(QStringLiteral("copyPanel"));
    m_copyPanel->setFrameShape(QFrame::StyledPanel);
    // Hidden until showCopyPanel runs; the leave button hides it again.
    m_copyPanel->hide();
    m_copyFromEdit = new QLineEdit(m_copyPanel);
    m_copyFromEdit->setObjectName(QStringLiteral("copyFromEdit"));
    m_copyToEdit = new QLineEdit(m_copyPanel);
    m_copyToEdit->setObjectName(QStringLiteral("copyToEdit"));
    m_copyOneButton = quelt::namedButton(m_copyPanel, QStringLiteral("單筆拷貝"), QStringLiteral("copyOneButton"));
    m_copyCompanyBox = new QComboBox(m_copyPanel);
    m_copyCompanyBox->setObjectName(QStringLiteral("copyCompanyBox"));
    m_copyRangeFirstEdit = new QLineEdit(m_copyPanel);
    m_copyRangeFirstEdit->setObjectName(QStringLiteral("copyRangeFirstEdit"));
    m_copyRangeLastEdit = new QLineEdit(m_copyPanel);
    m_copyRangeLastEdit->setObjectName(QStringLiteral("copyRangeLastEdit"));
    m_copyManyButton = quelt::namedButton(m_copyPanel, QStringLiteral("多筆拷貝"), QStringLiteral("copyManyButton"));
    m_copyLeaveButton = quelt::namedButton(m_copyPanel, QStringLiteral("離開"), QStringLiteral("copyLeaveButton"));
    connect(m_copyOneButton, &QPushButton::clicked, this, [this] { copyOne(); });
    connect(m_copyManyButton, &QPushButton::clicked, this, [this] { copyMany(); });
    connect(m_copyLeaveButton, &QPushButton::clicked, m_copyPanel, &QWidget::hide);
    auto *grid = new QGridLayout(m_copyPanel);
    grid->addWidget(new QLabel(QStringLiteral("從"), m_copyPanel), 0, 0);
    grid->addWidget(m_copyFromEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), m_copyPanel), 0, 2);
    grid->addWidget(m_copyToEdit, 0, 3);
    grid->addWidget(m_copyOneButton, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("從公司"), m_copyPanel), 1, 0);
    grid->addWidget(m_copyCompanyBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("從"), m_copyPanel), 1, 2);
    grid->addWidget(m_copyRangeFirstEdit, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("到"), m_copyPanel), 1, 4);
    grid->addWidget(m_copyRangeLastEdit, 1, 5);
    grid->addWidget(m_copyManyButton, 1, 6);
    grid->addWidget(m_copyLeaveButton, 0, 6);
}

// --- pictures

void ProductWindow::showPictures()
{
    // Fills every built slot. The caption message appears instead of a picture when there is no
    // product, no file name, no such file, or an image that can't be read. The path is the folder
    // text followed directly by the name, with no separator added.
    const bool hasProduct = m_products.isActive() && !m_products.isEmpty();
    const QString folder = quelt::pictureFolder();
    for (int i = 0; i < PictureCount; ++i) {
        PictureSlot &slot = m_pictures[size_t(i)];
        if (!slot.panel)
            continue;
        const QString name =
            hasProduct ? m_products.fieldByName(QString::fromLatin1(kPictureFields[i])).asString() : QString();
        QImage image;
        const QString path = folder + name;
        if (name.isEmpty() || !QFileInfo(path).isFile() || !QImageReader(path).read(&image)) {
            slot.picture->hide();
            slot.picture->clear();
            slot.caption->setText(QStringLiteral("無法顯示圖片"));
            continue;
        }
        slot.caption->clear();
        slot.picture->setPixmap(QPixmap::fromImage(image));
        // fitPicture places the label inside the square according to the image size.
        slot.picture->setGeometry(quelt::fitPicture(image.size(), PictureFrame));
        slot.picture->show();
    }
}

void ProductWindow::choosePicture(int index)
{
    // Ignores an index outside 0 to PictureCount - 1, and does nothing when no product is shown.
    if (index < 0 || index >= PictureCount || !m_products.isActive() || m_products.isEmpty())
        return;
    // Picture 1 is looked for in the program's own picture folder, the
    // others in the configured one.
    const QString start = index == 0 ? QDir(programFolder()).filePath(QStringLiteral("image")) : quelt::pictureFolder();
    const QString chosen = chooseFile(this, start, kPictureFilter);
    if (chosen.isEmpty())
        return;
    QImage image;
    QImageReader reader(chosen);
    if (!reader.read(&image)) {
        quelt::dataError(QStringLiteral("無法讀取圖檔: ") + QFileInfo(chosen).fileName());
        return;
    }
    PictureSlot &slot = m_pictures[size_t(index)];
    slot.picture->setPixmap(QPixmap::fromImage(image)); // a preview; the next display fits it
    const QString fileName = QFileInfo(chosen).fileName();
    // With the default folder, the file is copied into the program's image folder and replaces any
    // file of the same name. The copy is skipped when source and target are the same file, since
    // removing the target would delete the chosen picture.
    if (isDefaultPictureFolder()) {
        const QString folder = QDir(programFolder()).filePath(QStringLiteral("image"));
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(fileName);
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath()) {
            QFile::remove(target);
            QFile::copy(chosen, target); // a failed copy still names the file
        }
    }
    if (!m_products.isEditing())
        m_products.edit();
    // Only the file name is stored; showPictures puts the picture folder in front of it.
    m_products.fieldByName(QString::fromLatin1(kPictureFields[index])).setValue(fileName);
    // When main_app_path is set, the working directory is put back to it.
    if (!main_app_path.isEmpty())
        QDir::setCurrent(main_app_path);
    updateActions();
}

// --- number

void ProductWindow::appendCheckDigit()
{
    if (!m_products.isActive() || m_products.isEmpty())
        return;
    // completeEan13 decides the outcome. Unchanged leaves the number as it is, NotDigits warns and
    // returns focus to the editor, and any other outcome writes the completed number into item_no.
    const quelt::Ean13Outcome outcome = quelt::completeEan13(m_numberEdit->text());
    if (outcome.kind == quelt::Ean13Outcome::Unchanged)
        return;
    if (outcome.kind == quelt::Ean13Outcome::NotDigits) {
        qui::messageDlg(quelt::kBarcodeInputError, qui::MsgType::Confirmation, QMessageBox::Yes, QMessageBox::Yes);
        m_numberEdit->setFocus();
        return;
    }
    if (!m_products.isEditing())
        m_products.edit();
    m_products.fieldByName(QStringLiteral("item_no")).setValue(outcome.number);
}

// --- web page

void ProductWindow::loadWebPage()
{
    if (!m_products.isActive() || m_products.isEmpty())
        return;
    const QString chosen = chooseFile(this, programFolder(), QString());
    if (chosen.isEmpty())
        return;
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        quelt::dataError(QStringLiteral("無法讀取檔案: ") + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // The encoding is detected from the file's own bytes before the text is decoded.
    const QString text = qoffice::decodeText(bytes, qoffice::detectEncoding(bytes));
    if (!m_products.isEditing())
        m_products.edit();
    m_products.fieldByName(QStringLiteral("item_web")).setValue(text);
    if (!main_app_path.isEmpty())
        QDir::setCurrent(main_app_path);
    updateActions();
}

QString ProductWindow::webPreviewPath()
{
    return quelt::outputFilePath(QStringLiteral("web.htm"));
}

void ProductWindow::previewWebPage()
{
    const QString path = webPreviewPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier preview in place. The text gets a trailing newline and is written
    // as UTF-8.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.write((m_webMemo->toPlainText() + QLatin1Char('\n')).toUtf8()) >= 0 && file.commit();
    if (!written) {
        quelt::dataError(QStringLiteral("無法寫入檔案: ") + path);
        return;
    }
    quelt::sysToolHooks().openDocument(path);
}

// --- export

QString ProductWindow::exportPath()
{
    return quelt::exportFilePath(QStringLiteral("產品資料.xls"));
}

void ProductWindow::exportList()
{
    if (!m_products.isActive())
        return;
    QStringList header;
    QList<QStringList> rows;
    // The header is the product grid's first eleven column titles, paired by position with
    // kExportFields, so both must keep the same order and count.
    for (int c = 0; c < 11; ++c)
        header << productGrid()->gridColumn(c).title;
    // The list in its current filter and order.
    for (int r = 1; r <= m_products.recordCount(); ++r) {
        QStringList row;
        // Records run from 1 to recordCount, and each row takes the eleven export fields in order.
        for (const char *f : kExportFields)
            row << m_products.valueAt(r, QString::fromLatin1(f)).toString();
        rows << row;
    }
    quelt::exportList(this, exportPath(), header, rows);
}

// --- copies

void ProductWindow::showCopyPanel()
{
    // Lists every company except the current one as a source for the many-product copy. When there
    // is none, no company is selected (index -1).
    m_copyCompanyBox->clear();
    for (const QVariantList &row : Connections::instance()->main.rows(
             QStringLiteral("select comp_name from company where comp_name <> ? order by comp_name"), {main_comp}))
        m_copyCompanyBox->addItem(row.value(0).toString());
    m_copyCompanyBox->setCurrentIndex(m_copyCompanyBox->count() > 0 ? 0 : -1);
    // The single copy starts from the product shown.
    m_copyFromEdit->setText(currentNumber());
    m_copyPanel->show();
}

void ProductWindow::copyOne()
{
    // Copies one product within the company to the typed number. On failure the message is shown
    // and the panel stays open. On success the list is reloaded, moved to the new product, and the
    // panel closes.
    const QString to = m_copyToEdit->text().trimmed();
    const quelt::Result copied =
        quelt::copyProduct(Connections::instance()->main, main_comp, m_copyFromEdit->text().trimmed(), to);
    if (!copied) {
        refuse(copied.message());
        return;
    }
    reload();
    locateProduct(to);
    m_copyPanel->hide();
}

void ProductWindow::copyMany()
{
    // Copies the products in the typed number range from the chosen company into the current one.
    // On success the list is reloaded and moved to its first product; on failure the message is
    // shown and the panel stays open.
    const quelt::Result copied =
        quelt::copyProductsFromCompany(Connections::instance()->main, m_copyCompanyBox->currentText(), main_comp,
                                       m_copyRangeFirstEdit->text().trimmed(), m_copyRangeLastEdit->text().trimmed());
    if (!copied) {
        refuse(copied.message());
        return;
    }
    reload();
    m_products.first();
    m_copyPanel->hide();
}
