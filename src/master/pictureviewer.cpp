/*
 * Shows one product picture in a modal dialog, scaled into the fixed AreaWidth × AreaHeight area.
 * The picture name travels through the global checkimage_item_pic: showPicture sets it and the
 * constructor reads it. Building the dialog directly therefore shows whatever name was set last.
 * With an empty name, or a missing or unreadable file, the picture label is hidden and the "沒有圖片"
 * label behind it shows.
 */
#include "master/pictureviewer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include "master/picturefolders.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/windowregistry.h"

#include <cmath>

QUELT_REGISTER_WINDOW(PictureViewer, "checkimage");

QString checkimage_item_pic;

// Example: a 680 × 320 picture gives sx 0.5, sy 1.0 and scale 0.5, so the box is 340 × 160 at left
// 0, top 80. A zero width or height puts 1 into the minimum for that side.
QRect PictureViewer::pictureBox(QSize picture)
{
    // Single precision, and halves to the even neighbour, as the box was
    // always measured.
    const float sx = picture.width() == 0 ? 1.0f : float(AreaWidth) / float(picture.width());
    const float sy = picture.height() == 0 ? 1.0f : float(AreaHeight) / float(picture.height());
    const float scale = std::min(sx, sy);
    const int w = int(std::nearbyint(float(picture.width()) * scale));
    const int h = int(std::nearbyint(float(picture.height()) * scale));
    const int left = int(std::nearbyint((AreaWidth - w) / 2.0));
    const int top = int(std::nearbyint((AreaHeight - h) / 2.0));
    return {left, top, w, h};
}

PictureViewer::PictureViewer(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("checkimage"));
    setWindowTitle(QStringLiteral("圖片查詢"));
    setFont(qui::mingFont(16));
    resize(AreaWidth + 16, AreaHeight + 56);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("pictureArea"));
    area->setGeometry(8, 8, AreaWidth, AreaHeight);
    m_noPicture = new QLabel(QStringLiteral("沒有圖片"), area);
    m_noPicture->setObjectName(QStringLiteral("noPictureLabel"));
    m_noPicture->setAlignment(Qt::AlignCenter);
    m_noPicture->setGeometry(0, 0, AreaWidth, AreaHeight);
    m_picture = new QLabel(area);
    m_picture->setObjectName(QStringLiteral("pictureLabel"));
    // The label stretches its pixmap to whatever geometry pictureBox gives it, so the scaling
    // happens there, not in the image.
    m_picture->setScaledContents(true);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(AreaWidth / 2 - 32, AreaHeight + 16, 80, 28);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

    const QString path = quelt::pictureFolder() + checkimage_item_pic;
    QImageReader reader(path);
    QImage image;
    if (!checkimage_item_pic.isEmpty() && QFileInfo(path).isFile() && reader.read(&image)) {
        m_picture->setPixmap(QPixmap::fromImage(image));
        m_picture->setGeometry(pictureBox(image.size()));
        m_picture->show();
    } else {
        m_picture->hide(); // "沒有圖片" below it is what shows
    }
}

void PictureViewer::showPicture(QWidget *owner, const QString &pictureName)
{
    checkimage_item_pic = pictureName;
    PictureViewer viewer(owner);
    qui::execModal(viewer);
}
