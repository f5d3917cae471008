#pragma once

// The picture home page "精靈": a flowchart background with one picture per
// task. A picture opens its task's window as the menu item does, under the
// page's own window-limit and rights checks (by login_user_no); the exit
// picture ends the program. The page lives until the program ends: closing
// it only minimizes it.

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

#include "shell/flowimagetable.h"

class TMainForm;

class TflowimageF1 : public QWidget {
public:
    explicit TflowimageF1(QWidget *owner = nullptr);

    /// A picture of the page (`Image2` ... `Image26`).
    class Picture : public QLabel {
    public:
        Picture(const quelt::FlowPicture *info, QWidget *parent);
        const quelt::FlowPicture *info;  // null for the exit picture
        std::function<void()> onMouseMove, onMouseDown, onClick;

    protected:
        void mouseMoveEvent(QMouseEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
    };

    QLabel *Image1;       // background
    Picture *Image18;     // exit
    QPushButton *SpeedButton15, *SpeedButton16, *SpeedButton18;
    std::array<Picture *, quelt::kFlowPictures.size()> pictures{};

    /// The picture of a component name ("Image2"), or nullptr.
    Picture *picture(const QString &image) const;
    /// The key of the picture showing its hover image ("sb4"), or empty.
    QString hoverKey() const { return m_hoverKey; }
    /// The file of a picture's current image, for tests ("dsb402.jpg").
    QString shownFile(const QString &image) const;

    void FormCreate();
    void changpic();
    bool checkchild();
    bool Checkright();
    void pictureMouseMove(Picture *picture);
    void pictureMouseDown(Picture *picture);
    void pictureClick(Picture *picture);
    void Image18MouseDown();
    void Image18Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton18Click();

    /// Addresses of the vendor's home page and support forum search.
    static QString homePageUrl, forumUrl;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool loadPicture(QLabel *label, const QString &file);
    QString m_hoverKey;
    QSet<QString> m_unreadable;  // picture files already reported
};

namespace quelt {
/// Opens the home page maximized as a child window of the main window.
TflowimageF1 *openHomePage(TMainForm &form);
}
