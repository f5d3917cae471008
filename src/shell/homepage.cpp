/*
 * Builds the picture home page on a fixed-size canvas inside a scroll area. The canvas holds a
 * background label, one clickable picture per table entry, a built-in exit picture, three flat
 * transparent buttons over the background's inscribed areas and a reminder panel. Picture files
 * are named at construction, decoded after the background's first paint, and swapped on hover and
 * press by loadPicture. loadPicture records the shown file in a label property and reports each
 * unreadable file once. A click hands the picture's window, code and hand-over value to the main
 * window; closing only minimizes the page.
 */
#include "shell/homepage.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/homepagedrawing.h"
#include "shell/mainwindow.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

using quelt::FlowPicture;
using quelt::kFlowPictures;

QString HomePage::homePageUrl = QStringLiteral("https://quelt.example.org/");
QString HomePage::forumUrl = QStringLiteral("https://quelt.example.org/forum/search");

namespace {

const char *const kFileProperty = "quelt_file";

// Pictures come from the fpic folder under main_app_path, or under the current folder while that
// path is empty.
QString pictureFolder()
{
    return QDir(main_app_path.isEmpty() ? QDir::currentPath() : main_app_path).filePath(QStringLiteral("fpic"));
}

// The hover key of a picture: number 4 gives "sb4".
QString key(const FlowPicture *info)
{
    return QStringLiteral("sb%1").arg(info->number);
}

} // namespace

HomePage::Picture::Picture(const FlowPicture *info, QWidget *parent) : QLabel(parent), info(info)
{
    // Tracking makes move events arrive without a pressed button, and those events drive the hover
    // image.
    setMouseTracking(true);
}

void HomePage::Picture::mouseMoveEvent(QMouseEvent *event)
{
    if (onHovered)
        onHovered();
    QLabel::mouseMoveEvent(event);
}

void HomePage::Picture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onPressed)
        onPressed();
}

void HomePage::Picture::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button released inside the picture. Pressing and then dragging off
    // before release opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClicked)
        onClicked();
}

HomePage::HomePage(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("flowimageF1"));
    setWindowTitle(QStringLiteral("精靈"));

    // The drawing keeps its pixel positions; a smaller window scrolls.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    // The canvas is as wide as the part of the background right of x = 0: 1150 + (-2) = 1148, by
    // 860 high. That is larger than the 1024 x 700 start size, so the area scrolls.
    canvas->setFixedSize(quelt::kBackgroundWidth + quelt::kBackgroundLeft, quelt::kBackgroundHeight);
    scroll->setWidget(canvas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(1024, 700);

    m_background = new QLabel(canvas);
    m_background->setObjectName(QStringLiteral("background"));
    // The background starts two pixels left of the canvas, which hides its first two columns; the
    // drawing code shifts by the same two pixels.
    m_background->setGeometry(quelt::kBackgroundLeft, 0, quelt::kBackgroundWidth, quelt::kBackgroundHeight);

    for (size_t i = 0; i < kFlowPictures.size(); ++i) {
        const FlowPicture *info = &kFlowPictures[i];
        auto *p = new Picture(info, canvas);
        p->setObjectName(QString::fromUtf8(info->window) + QStringLiteral("Picture"));
        p->setGeometry(info->left, info->top, quelt::kPictureSize, quelt::kPictureSize);
        p->setCursor(Qt::PointingHandCursor);
        p->setToolTip(QString::fromUtf8(info->caption));
        p->onHovered = [this, p] { hoverPicture(p); };
        p->onPressed = [this, p] { pressPicture(p); };
        p->onClicked = [this, p] { openPictureWindow(p); };
        m_pictures[i] = p;
    }

    // Null info marks the exit picture. It gets only press and click handlers, so moving over it
    // shows no hover image.
    m_exitPicture = new Picture(nullptr, canvas);
    m_exitPicture->setObjectName(QStringLiteral("exitPicture"));
    m_exitPicture->setGeometry(quelt::kExitLeft, quelt::kExitTop, quelt::kExitWidth, quelt::kExitHeight);
    m_exitPicture->setCursor(Qt::PointingHandCursor);
    showExitPicture();
    m_exitPicture->onPressed = [this] { pressExit(); };
    m_exitPicture->onClicked = [this] { exitProgram(); };

    // Filled in kFlowAreas order: the first area becomes the forum link, the second the website
    // link and the third the help link.
    QPushButton **areas[] = {&m_forumLink, &m_websiteLink, &m_helpLink};
    for (size_t i = 0; i < quelt::kFlowAreas.size(); ++i) {
        const quelt::FlowArea &a = quelt::kFlowAreas[i];
        auto *b = new QPushButton(canvas);
        b->setObjectName(QString::fromUtf8(a.name));
        b->setFlat(true);
        b->setGeometry(a.left, a.top, a.width, a.height);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        *areas[i] = b;
    }
    QObject::connect(m_forumLink, &QPushButton::clicked, this, [this] { openForum(); });
    QObject::connect(m_websiteLink, &QPushButton::clicked, this, [this] { openWebsite(); });
    QObject::connect(m_helpLink, &QPushButton::clicked, this, [this] { openHelp(); });

    // Over the top left of the drawing, where no picture lies.
    m_reminderPanel = new QListWidget(canvas);
    m_reminderPanel->setObjectName(QStringLiteral("reminderPanel"));
    m_reminderPanel->setGeometry(16, 16, 320, 140);
    m_reminderPanel->setToolTip(QStringLiteral("約會提醒"));

    // Runs last, after every label it fills exists.
    loadPictures();
    showReminders();
}

std::function<QStringList()> &HomePage::reminderSource()
{
    // One source shared by every page. It stays empty until set, and while empty no panel is
    // shown.
    static std::function<QStringList()> source;
    return source;
}

void HomePage::showReminders()
{
    const QStringList lines = reminderSource() ? reminderSource()() : QStringList();
    m_reminderPanel->clear();
    m_reminderPanel->addItems(lines);
    m_reminderPanel->setVisible(!lines.isEmpty());
}

bool HomePage::loadPicture(QLabel *label, const QString &file)
{
    const QString path = QDir(pictureFolder()).filePath(file);
    QPixmap pixmap;
    if (!pixmap.load(path)) {
        // Once per file: hover images load on every mouse movement, and a
        // box at each would keep the picture from ever being clicked.
        if (!m_unreadable.contains(file)) {
            m_unreadable.insert(file);
            qui::messageBox(QStringLiteral("無法載入圖片檔 %1").arg(QDir::toNativeSeparators(path)),
                            QStringLiteral("資料錯誤"), QMessageBox::Critical);
        }
        return false;
    }
    // On failure the label keeps its previous pixmap and file property; on success both change
    // together.
    label->setPixmap(pixmap);
    label->setProperty(kFileProperty, file);
    return true;
}

void HomePage::loadPictures()
{
    // Set before any file check, so it holds even when a picture file is missing.
    main_home_form = QStringLiteral("flowimageF1");
    // The files are named now (a missing one is told at once) and decoded
    // after the first paint of the page.
    auto name = [this](QLabel *label, const QString &file) {
        if (!QFileInfo(QDir(pictureFolder()).filePath(file)).isFile())
            return loadPicture(label, file); // told as unreadable
        label->setProperty(kFileProperty, file);
        return true;
    };
    // A missing file ends the naming. Later labels get no file name and the event filter is never
    // installed, so nothing is decoded.
    if (!name(m_background, QStringLiteral("backup.jpg")))
        return;
    for (Picture *p : m_pictures)
        if (!name(p, quelt::flowPictureFile(p->info->number, 1)))
            return;
    m_background->installEventFilter(this);
}

bool HomePage::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first paint asks. The zero timer decodes once the event loop regains control, after
    // the page is on screen.
    if (watched == m_background && event->type() == QEvent::Paint && !m_decodeAsked) {
        m_decodeAsked = true;
        QTimer::singleShot(0, this, [this] { decodePictures(); });
    }
    return QWidget::eventFilter(watched, event);
}

void HomePage::decodePictures()
{
    m_background->removeEventFilter(this);
    // A picture the mouse has changed meanwhile keeps what it shows.
    QList<QLabel *> labels{m_background};
    for (Picture *p : m_pictures)
        labels << p;
    // Goes through the background first, then the pictures in table order; the first unreadable
    // file stops the rest.
    for (QLabel *label : labels) {
        const QString file = label->property(kFileProperty).toString();
        if (!file.isEmpty() && label->pixmap().isNull() && !loadPicture(label, file))
            return;
    }
}

HomePage::Picture *HomePage::picture(const QString &window) const
{
    for (Picture *p : m_pictures)
        if (QLatin1String(p->info->window) == window)
            return p;
    return nullptr;
}

QString HomePage::shownFile(const QString &which) const
{
    QLabel *label = which == QLatin1String("background") ? m_background
                    : which == QLatin1String("exit")     ? m_exitPicture
                                                         : picture(which);
    return label ? label->property(kFileProperty).toString() : QString();
}

// Reloads the normal image (state 1) for the picture matching m_hoverKey. The key itself is left
// for hoverPicture to replace.
void HomePage::restoreHoveredPicture()
{
    if (m_hoverKey.isEmpty())
        return;
    for (Picture *p : m_pictures)
        if (key(p->info) == m_hoverKey)
            loadPicture(p, quelt::flowPictureFile(p->info->number, 1));
}

void HomePage::hoverPicture(Picture *picture)
{
    restoreHoveredPicture();
    // Runs on every mouse move, so the hovered picture reloads its normal file and then its hover
    // file each time. The key changes only if the hover file loads.
    if (!loadPicture(picture, quelt::flowPictureFile(picture->info->number, 2)))
        return;
    m_hoverKey = key(picture->info);
}

void HomePage::pressPicture(Picture *picture)
{
    // The pressed image (state 3) stays until the next mouse move over a picture replaces it.
    loadPicture(picture, quelt::flowPictureFile(picture->info->number, 3));
}

void HomePage::showExitPicture()
{
    // Shows the built-in image without setting the file property, so shownFile("exit") stays empty
    // until pressExit loads exit1.jpg.
    m_exitPicture->setPixmap(QPixmap::fromImage(quelt::builtInExitPicture()));
}

void HomePage::pressExit()
{
    loadPicture(m_exitPicture, QStringLiteral("exit1.jpg"));
}

void HomePage::openPictureWindow(Picture *picture)
{
    MainWindow *main = MainWindow::instance();
    if (!main)
        return;
    const FlowPicture *info = picture->info;
    quelt::WindowRequest request{QString::fromUtf8(info->window), QString::fromUtf8(info->code)};
    request.rightsCheck = quelt::RightsCheck::HomePage;
    // At most one hand-over field is filled. A StockType entry with value 銷貨 passes it as
    // stockType, a CusinputType entry with C passes it as cusinputType, and None passes neither.
    if (info->handOver == quelt::HandOver::StockType)
        request.stockType = QString::fromUtf8(info->handOverValue);
    else if (info->handOver == quelt::HandOver::CusinputType)
        request.cusinputType = QString::fromUtf8(info->handOverValue);
    main->openWindow(request);
}

void HomePage::exitProgram()
{
    // When the main window ends the program, nothing more happens here. With no main window, or
    // when the question is declined, the exit picture gets its built-in image back and its file
    // property is cleared.
    if (MainWindow::instance() && MainWindow::instance()->exitProgram())
        return;
    // Back to the normal image: the question took the release away.
    showExitPicture();
    m_exitPicture->setProperty(kFileProperty, QString());
}

void HomePage::openForum()
{
    quelt::sysToolHooks().openDocument(forumUrl);
}

void HomePage::openWebsite()
{
    quelt::sysToolHooks().openDocument(homePageUrl);
}

void HomePage::openHelp()
{
    // The help file is looked up under the current folder, not main_app_path. A missing file gives
    // a warning instead of opening anything.
    const QString help = QDir::current().filePath(QStringLiteral("fteach/plenvohelp.htm"));
    if (!QFileInfo(help).isFile()) {
        qui::messageBox(QStringLiteral("找不到說明檔 %1").arg(QDir::toNativeSeparators(help)),
                        QStringLiteral("操作錯誤"), QMessageBox::Warning);
        return;
    }
    quelt::sysToolHooks().openDocument(help);
}

void HomePage::closeEvent(QCloseEvent *event)
{
    // The page lives until the program ends: closing only minimizes it.
    event->ignore();
    // Minimizes the sub-window that holds the page when there is one, otherwise the page itself.
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->showMinimized();
    else
        showMinimized();
}

namespace quelt {

HomePage *openHomePage(MainWindow &form)
{
    auto *page = new HomePage(&form);
    // Registered under the object name "flowimageF1" before it is shown.
    WindowRegistry::instance().setLastInstance(page->objectName(), page);
    QMdiSubWindow *sub = form.openChild(page);
    // openChild can return null; the page is then created and registered but not maximized.
    if (sub)
        sub->showMaximized();
    form.updateWindowBar();
    return page;
}

} // namespace quelt
