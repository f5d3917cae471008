/*
 * Shows a company's letterhead picture fitted into a white panel, and lets the user design, write
 * or preview it from a report layout over that company's row. showCompany stores the name and
 * reloads the picture. design, make and preview each build a fresh report through loadLetterhead,
 * which reopens the one-row company dataset and gives up when no company is set. make exports the
 * picture and then calls showPicture, so the panel follows the file just written.
 */
#include "shell/letterheadpage.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

#include "common/globals.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"

namespace {

constexpr int kFitWidth = 305;
constexpr int kFitHeight = 57;

int roundEven(float value)
{
    return int(std::nearbyint(value)); // the default rounding mode: halves to even
}

} // namespace

LetterheadPage::LetterheadPage(QWidget *parent) : QWidget(parent), m_company(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("letterheadPage"));
    // This is the same name under which loadLetterhead adds the dataset to the report.
    m_company.setName(QStringLiteral("frxDBDataset1"));

    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("letterheadPanel"));
    m_panel->setFixedSize(PanelWidth, PanelHeight);
    m_panel->setAutoFillBackground(true);
    m_panel->setStyleSheet(QStringLiteral("background: white;"));
    m_panel->setAlignment(Qt::AlignCenter);
    // The picture is a child of the panel, so fittedRect's coordinates are relative to the panel.
    // Scaled contents stretch the pixmap to that rectangle. It stays hidden until showPicture
    // reads a file.
    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("letterheadPicture"));
    m_picture->setScaledContents(true);
    m_picture->hide();

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    m_designButton = button("designButton", "編輯");
    m_makeButton = button("makeButton", "產生表頭");
    m_previewButton = button("previewButton", "預覽");
    QObject::connect(m_designButton, &QPushButton::clicked, this, [this] { design(); });
    QObject::connect(m_makeButton, &QPushButton::clicked, this, [this] { make(); });
    QObject::connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_designButton);
    buttons->addWidget(m_makeButton);
    buttons->addWidget(m_previewButton);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_panel, 0, Qt::AlignTop);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

QString LetterheadPage::pictureFile(const QString &comp)
{
    return QDir(main_app_path).filePath(comp + QStringLiteral(".1.jpg"));
}

QRect LetterheadPage::fittedRect(const QSize &size)
{
    // Each axis gives the factor that would make it fill the 305 x 57 box, and a zero side gives 1
    // so nothing divides by zero. The smaller factor keeps the whole picture inside. For 610 x 57:
    // a = 0.5, b = 1, s = 0.5, giving 305 x 28.5, rounded to 305 x 28; left is (321 - 305) / 2 =
    // 8, and top is 173 / 2 = 86.5, rounded to 86.
    const float a = size.width() == 0 ? 1.0f : float(kFitWidth) / float(size.width());
    const float b = size.height() == 0 ? 1.0f : float(kFitHeight) / float(size.height());
    const float s = std::min(a, b);
    const int width = roundEven(float(size.width()) * s);
    const int height = roundEven(float(size.height()) * s);
    const int left = roundEven(float(PanelWidth - width) / 2.0f);
    const int top = roundEven(float(PanelHeight - height) / 2.0f);
    return QRect(left, top, width, height);
}

void LetterheadPage::showCompany(const QString &comp)
{
    m_comp = comp;
    showPicture();
}

void LetterheadPage::showPicture()
{
    const QString file = pictureFile(m_comp);
    QImageReader reader(file);
    // The file is read only when a company is set and the file exists. A file that fails to decode
    // also gives a null image and shows the no-picture text.
    const QImage image = (!m_comp.isEmpty() && QFileInfo::exists(file)) ? reader.read() : QImage();
    if (image.isNull()) {
        m_picture->hide();
        m_picture->clear();
        m_panel->setText(QStringLiteral("沒有公司表頭圖檔"));
        return;
    }
    m_panel->setText(QString());
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_picture->setGeometry(fittedRect(image.size()));
    m_picture->show();
    m_picture->update();
}

QString LetterheadPage::layoutFile() const
{
    return QDir(main_app_path).filePath(QStringLiteral("rep/comp.fr3"));
}

bool LetterheadPage::prepareCompany()
{
    // The dataset is closed before its query and parameter are replaced, then reopened for the
    // current m_comp.
    m_company.close();
    m_company.setSql(QStringLiteral("select * from company where comp_name = ?"));
    m_company.setParams({m_comp});
    return qui::openOrReport(m_company);
}

bool LetterheadPage::loadLetterhead(qrep::Report &report)
{
    if (m_comp.isEmpty() || !prepareCompany())
        return false;
    report.setLayout(qrep::letterheadLayout()); // kept when the file is missing
    report.loadLayout(layoutFile());
    report.addDataset(QStringLiteral("frxDBDataset1"), &m_company);
    return true;
}

void LetterheadPage::design()
{
    qrep::Report report;
    if (!loadLetterhead(report))
        return;
    report.design(this);
}

void LetterheadPage::make()
{
    qrep::Report report;
    if (!loadLetterhead(report))
        return;
    const QString file = pictureFile(m_comp);
    // The export names its first page "<name>.1.jpg".
    const QStringList written =
        report.exportJpeg(QDir(main_app_path).filePath(m_comp + QStringLiteral(".jpg")), 300, 100);
    // An empty list means nothing was written, and the report's own error is shown when it has
    // one. The success message also needs the first page's file, the one showPicture reads, to
    // exist.
    if (written.isEmpty()) {
        qui::messageBox(report.lastError().isEmpty() ? QStringLiteral("轉圖失敗!") : report.lastError(),
                        QStringLiteral("轉圖訊息"), QMessageBox::Critical);
    } else if (QFileInfo::exists(file)) {
        qui::messageBox(QStringLiteral("轉圖已完成!"), QStringLiteral("轉圖訊息"), QMessageBox::NoIcon);
    }
    // This runs whatever the outcome, so the panel shows what is now on disk.
    showPicture();
}

void LetterheadPage::preview()
{
    qrep::Report report;
    if (!loadLetterhead(report))
        return;
    report.showPreview(this);
    // After the preview returns, the main window's bar is refreshed if a main window exists.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}
