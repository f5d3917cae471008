#pragma once

// The picture home page "精靈" (Name "flowimageF1"): a flowchart background
// with one picture per task. A picture opens its task's window as the menu
// item does; the exit picture ends the program. The page lives until the
// program ends: closing it only minimizes it.

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

#include "shell/homepagetable.h"

class MainWindow;

class HomePage : public QWidget {
public:
    explicit HomePage(QWidget *owner = nullptr);

    /// A picture of the page.
    class Picture : public QLabel {
    public:
        Picture(const quelt::FlowPicture *info, QWidget *parent);
        const quelt::FlowPicture *info; // null for the exit picture
        std::function<void()> onHovered, onPressed, onClicked;

    protected:
        void mouseMoveEvent(QMouseEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
    };

    QLabel *background() const { return m_background; }
    Picture *exitPicture() const { return m_exitPicture; }
    QPushButton *forumLink() const { return m_forumLink; }
    QPushButton *websiteLink() const { return m_websiteLink; }
    QPushButton *helpLink() const { return m_helpLink; }

    /// The reminder panel: one line per appointment the reminder source
    /// gives; hidden while there is none.
    QListWidget *reminderPanel() const { return m_reminderPanel; }
    /// Reads the reminder source again into the panel.
    void showReminders();
    /// Where the reminder's lines come from: the appointment diary sets it
    /// (the shell reads no appointments itself); unset, no panel is shown.
    static std::function<QStringList()> &reminderSource();

    /// The picture that opens the window of a Name ("stock"), or nullptr.
    Picture *picture(const QString &window) const;
    /// The key of the picture showing its hover image ("sb4"), or empty.
    QString hoverKey() const { return m_hoverKey; }
    /// The file shown by a picture ("stock"), the exit picture ("exit") or
    /// the background ("background"), for tests ("dsb402.jpg").
    QString shownFile(const QString &which) const;

    void hoverPicture(Picture *picture);
    void pressPicture(Picture *picture);
    /// Opens the picture's window as its menu item does.
    void openPictureWindow(Picture *picture);
    void pressExit();
    /// Asks, then clears this computer's login record and temporary files
    /// and ends the program.
    void exitProgram();
    void openForum();
    void openWebsite();
    void openHelp();

    /// The addresses of Quelt's website and its support forum search.
    static QString homePageUrl, forumUrl;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The exit picture's normal image, built into the program.
    void showExitPicture();
    void loadPictures();
    /// Decodes the pictures named at the start, once the page has been
    /// painted: the main window shows without waiting for them.
    void decodePictures();
    void restoreHoveredPicture();
    bool loadPicture(QLabel *label, const QString &file);

    QLabel *m_background;
    QListWidget *m_reminderPanel;
    Picture *m_exitPicture;
    QPushButton *m_forumLink, *m_websiteLink, *m_helpLink;
    std::array<Picture *, quelt::kFlowPictures.size()> m_pictures{};
    QString m_hoverKey;
    QSet<QString> m_unreadable; // picture files already reported
    bool m_decodeAsked = false;
};

namespace quelt {
/// Opens the home page maximized as a child window of the main window.
HomePage *openHomePage(MainWindow &form);
} // namespace quelt
