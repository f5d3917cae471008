#pragma once

// The picture view ("圖片查詢") of a document line's product: the file named
// by `checkimage_item_pic` in the picture folder, scaled to fit 340 × 320
// keeping its proportions and centred there. Without such a file the label
// "沒有圖片" shows instead. "關閉" and the close box close.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSize>

extern QString checkimage_item_pic;

class PictureViewer : public QDialog {
public:
    explicit PictureViewer(QWidget *owner = nullptr);

    /// Shows the picture of a file name (without folder) modally.
    static void showPicture(QWidget *owner, const QString &pictureName);

    /// Where a picture of the given size is drawn in the 340 × 320 area.
    static QRect pictureBox(QSize picture);

    QLabel *pictureLabel() const { return m_picture; }
    QLabel *noPictureLabel() const { return m_noPicture; }
    QPushButton *closeButton() const { return m_closeButton; }

    static constexpr int AreaWidth = 340;
    static constexpr int AreaHeight = 320;

private:
    QLabel *m_noPicture;
    QLabel *m_picture;
    QPushButton *m_closeButton;
};
