/*
 * Home page of the program. A fixed-size canvas inside a scroll area shows a background image,
 * clickable pictures placed from kFlowPictures, an exit picture and three transparent buttons from
 * kFlowAreas. Picture files load from the fpic folder: hovering swaps a picture to its second
 * image and restores the picture hovered before through m_hoverKey, while pressing shows the third
 * image. A click sets the globals for the window to open, checks the child-window limit and the
 * user's rights in acctright, then opens that window in the main form. The exit picture deletes
 * this machine's login row, empties the temp folder and ends the program; closing the page only
 * minimizes it.
 */
#include "shell/flowimagef1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "shell/datamodule.h"
#include "shell/flowimagedraw.h"
#include "shell/mainform.h"
#include "shell/placeholder.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

using quelt::FlowPicture;
using quelt::kFlowPictures;

// Static, so they can be replaced before use; the forum and home-page buttons open these through
// the system tool hooks.
QString TflowimageF1::homePageUrl = QStringLiteral("https://quelt.example.org/");
QString TflowimageF1::forumUrl = QStringLiteral("https://quelt.example.org/forum/search");

namespace {

// Dynamic property holding the file name a label shows, read back by shownFile.
const char *const kFileProperty = "quelt_file";

QString pictureFolder()
{
    // Uses main_app_path when it is set, else the current directory, with fpic appended.
    return QDir(main_app_path.isEmpty() ? QDir::currentPath() : main_app_path).filePath(QStringLiteral("fpic"));
}

QString key(const FlowPicture *info)
{
    // Builds the key from the picture number, e.g. number 7 gives sb7; changpic compares these
    // keys to find the picture hovered last.
    return QStringLiteral("sb%1").arg(info->number);
}

} // namespace

TflowimageF1::Picture::Picture(const FlowPicture *info, QWidget *parent) : QLabel(parent), info(info)
{
    setMouseTracking(true);
}

void TflowimageF1::Picture::mouseMoveEvent(QMouseEvent *event)
{
    // With mouse tracking on, every movement over the picture runs the hook, not only the first
    // one on entering.
    if (onMouseMove)
        onMouseMove();
    QLabel::mouseMoveEvent(event);
}

void TflowimageF1::Picture::mousePressEvent(QMouseEvent *event)
{
    // Reacts to a left press only; the base press handling is not called.
    if (event->button() == Qt::LeftButton && onMouseDown)
        onMouseDown();
}

void TflowimageF1::Picture::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when the left button is released inside the picture, so dragging off
    // before release cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

TflowimageF1::TflowimageF1(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("flowimageF1"));
    setWindowTitle(QStringLiteral("精靈"));

    // The drawing keeps its pixel positions; a smaller window scrolls.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    // The canvas reserves kBackgroundLeft before the background, and its size does not change with
    // the window.
    canvas->setFixedSize(quelt::kBackgroundWidth + quelt::kBackgroundLeft, quelt::kBackgroundHeight);
    scroll->setWidget(canvas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(1024, 700);

    Image1 = new QLabel(canvas);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(quelt::kBackgroundLeft, 0, quelt::kBackgroundWidth, quelt::kBackgroundHeight);

    // pictures is filled by index in table order; each picture takes its geometry, tooltip and
    // file numbers from its entry.
    for (size_t i = 0; i < kFlowPictures.size(); ++i) {
        const FlowPicture *info = &kFlowPictures[i];
        auto *p = new Picture(info, canvas);
        p->setObjectName(QString::fromUtf8(info->image));
        p->setGeometry(info->left, info->top, quelt::kPictureSize, quelt::kPictureSize);
        p->setCursor(Qt::PointingHandCursor);
        p->setToolTip(QString::fromUtf8(info->caption));
        p->onMouseMove = [this, p] { pictureMouseMove(p); };
        p->onMouseDown = [this, p] { pictureMouseDown(p); };
        p->onClick = [this, p] { pictureClick(p); };
        pictures[i] = p;
    }

    // The exit picture has no table entry, so its info is null; it gets no move hook, which keeps
    // pictureMouseMove from reading that null info.
    Image18 = new Picture(nullptr, canvas);
    Image18->setObjectName(QStringLiteral("Image18"));
    Image18->setGeometry(quelt::kExitLeft, quelt::kExitTop, quelt::kExitWidth, quelt::kExitHeight);
    Image18->setCursor(Qt::PointingHandCursor);
    Image18->setPixmap(QPixmap::fromImage(quelt::drawFlowExit(false)));
    Image18->onMouseDown = [this] { Image18MouseDown(); };
    Image18->onClick = [this] { Image18Click(); };

    // The three slots are filled in kFlowAreas order, so the table must have no more entries than
    // these slots.
    QPushButton **areas[] = {&SpeedButton15, &SpeedButton16, &SpeedButton18};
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
    QObject::connect(SpeedButton15, &QPushButton::clicked, this, [this] { SpeedButton15Click(); });
    QObject::connect(SpeedButton16, &QPushButton::clicked, this, [this] { SpeedButton16Click(); });
    QObject::connect(SpeedButton18, &QPushButton::clicked, this, [this] { SpeedButton18Click(); });

    // Pictures load only once every label exists.
    FormCreate();
}

bool TflowimageF1::loadPicture(QLabel *label, const QString &file)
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
        // On failure the label keeps whatever it showed before.
        return false;
    }
    label->setPixmap(pixmap);
    // The file is recorded only on success, so shownFile names the file actually on screen.
    label->setProperty(kFileProperty, file);
    return true;
}

void TflowimageF1::FormCreate()
{
    main_home_form = QStringLiteral("flowimageF1");
    // Loading stops at the first file that fails, leaving the later pictures empty.
    if (!loadPicture(Image1, QStringLiteral("backup.jpg")))
        return;
    for (Picture *p : pictures)
        if (!loadPicture(p, quelt::flowPictureFile(p->info->number, 1)))
            return;
}

TflowimageF1::Picture *TflowimageF1::picture(const QString &image) const
{
    // The exit picture is not in pictures, so it is matched by name first.
    if (image == QLatin1String("Image18"))
        return Image18;
    for (Picture *p : pictures)
        if (p->objectName() == image)
            return p;
    return nullptr;
}

QString TflowimageF1::shownFile(const QString &image) const
{
    // Image1 is a plain label, not a Picture, so it is looked up apart; an unknown name gives an
    // empty string.
    QLabel *label = image == QLatin1String("Image1") ? Image1 : picture(image);
    return label ? label->property(kFileProperty).toString() : QString();
}

void TflowimageF1::changpic()
{
    // The key stays empty until the first successful hover load.
    if (m_hoverKey.isEmpty())
        return;
    // Restores the first image of the picture hovered last, even when it is the one now under the
    // mouse, which is then loaded again as image 2.
    for (Picture *p : pictures)
        if (key(p->info) == m_hoverKey)
            loadPicture(p, quelt::flowPictureFile(p->info->number, 1));
}

void TflowimageF1::pictureMouseMove(Picture *picture)
{
    changpic();
    // After a failed hover load m_hoverKey keeps its old value, so the previous picture remains
    // the one to restore.
    if (!loadPicture(picture, quelt::flowPictureFile(picture->info->number, 2)))
        return;
    m_hoverKey = key(picture->info);
}

void TflowimageF1::pictureMouseDown(Picture *picture)
{
    // The pressed image stays until a later movement over a picture replaces it.
    loadPicture(picture, quelt::flowPictureFile(picture->info->number, 3));
}

void TflowimageF1::Image18MouseDown()
{
    // Pressed exit image; Image18Click puts the drawn normal image back when the user declines to
    // leave.
    loadPicture(Image18, QStringLiteral("exit1.jpg"));
}

bool TflowimageF1::checkchild()
{
    // Without a main form, no window can open.
    if (!MainForm)
        return false;
    const QList<QMdiSubWindow *> children = MainForm->childWindows();
    // At most seven children may be open when asking: with 7 a new window may open, with 8 it is
    // refused.
    if (children.size() >= 8) {
        qui::messageDlg(QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"), qui::MsgType::Confirmation,
                        QMessageBox::Ok);
        return false;
    }
    for (QMdiSubWindow *sub : children) {
        // A window already open under main_form_name is maximized and activated instead of opening
        // a second one; returning false tells the caller not to open.
        if (qui::childName(sub) == main_form_name) {
            // The page's own copy: no window-bar rebuild here.
            sub->showMaximized();
            MainForm->mdiArea()->setActiveSubWindow(sub);
            return false;
        }
    }
    return true;
}

bool TflowimageF1::Checkright()
{
    qdb::Connection &db = DataModule1->CUSConnection1;
    // One row is expected per user, program and company; the columns are read by position below,
    // u_view at 0.
    const auto rows = db.rows(QStringLiteral("select u_view, u_add, u_save, u_delete, u_ptint, u_lock, u_cost "
                                             "from acctright where user_no = ? and u_prog = ? and comp = ?"),
                              {login_user_no, main_u_prog, main_comp});
    // No row, or N in u_view, refuses the window; any other u_view value lets it open.
    if (rows.empty() || rows[0].value(0).toString() == QLatin1String("N")) {
        qui::messageDlg(QStringLiteral("\n\r沒有權限!"), qui::MsgType::Confirmation, QMessageBox::Ok);
        return false;
    }
    const QVariantList &r = rows[0];
    // Only an exact Y grants a right; N, an empty value or null give false.
    auto yes = [&r](int i) { return r.value(i).toString() == QLatin1String("Y"); };
    main_u_add = yes(1);
    main_u_save = yes(2);
    main_u_delete = yes(3);
    main_u_ptint = yes(4);
    main_u_lock = yes(5);
    main_u_cost = yes(6);
    return true;
}

void TflowimageF1::pictureClick(Picture *picture)
{
    const FlowPicture *info = picture->info;
    const QString name = quelt::formNameOfClass(QString::fromUtf8(info->windowClass));
    // main_form_name is set before checkchild, which matches open windows against it.
    main_form_name = name;
    if (!checkchild())
        return;
    // main_u_prog must be set before Checkright, whose query uses it; the entry's hand-over kind
    // picks which global gets its value, and other kinds leave both alone.
    main_u_prog = QString::fromUtf8(info->code);
    if (info->handOver == quelt::HandOver::StockType)
        main_stock_type = QString::fromUtf8(info->handOverValue);
    else if (info->handOver == quelt::HandOver::CusinputType)
        main_cusinput_type = QString::fromUtf8(info->handOverValue);
    if (!Checkright())
        return;
    // The new window opens as a child of the main form, and then the main form's speed buttons are
    // refreshed.
    MainForm->openChild(quelt::createWindowOrPlaceholder(name, this, false));
    MainForm->MainMDIspeedButtonCheck();
}

void TflowimageF1::Image18Click()
{
    // No is the default button.
    if (qui::messageBox(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes) {
        // Back to the normal image: the question took the release away.
        Image18->setPixmap(QPixmap::fromImage(quelt::drawFlowExit(false)));
        Image18->setProperty(kFileProperty, QString());
        return;
    }
    // A refresh after the delete would put the row back.
    if (MainForm && MainForm->Timer1)
        MainForm->Timer1->stop();
    // A failed delete is reported but does not stop the exit.
    qdb::Connection &db = DataModule1->CUSConnection1;
    if (!db.exec(QStringLiteral("delete from userlogin where user_computer = ? and user_ip = ?"),
                 {main_user_computer, main_user_ip}))
        qui::messageBox(QStringLiteral("無法刪除本機的登入記錄：%1").arg(db.lastError()), QStringLiteral("資料錯誤"),
                        QMessageBox::Critical);
    // Files of the temporary folder only; its subfolders stay.
    const QDir temp(QDir::current().filePath(QStringLiteral("temp")));
    // Hidden and system files are removed too; a file that cannot be removed is skipped without a
    // message.
    const QFileInfoList files = temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : files)
        QFile::remove(fi.absoluteFilePath());
    // The program ends through the replaceable system tool hooks.
    quelt::sysToolHooks().endProgram();
}

void TflowimageF1::SpeedButton15Click()
{
    quelt::sysToolHooks().openDocument(forumUrl);
}

void TflowimageF1::SpeedButton16Click()
{
    quelt::sysToolHooks().openDocument(homePageUrl);
}

void TflowimageF1::SpeedButton18Click()
{
    const QString help = QDir::current().filePath(QStringLiteral("fteach/plenvohelp.htm"));
    // Only an existing regular file is opened; otherwise a warning names the path that was looked
    // for.
    if (!QFileInfo(help).isFile()) {
        qui::messageBox(QStringLiteral("找不到說明檔 %1").arg(QDir::toNativeSeparators(help)),
                        QStringLiteral("操作錯誤"), QMessageBox::Warning);
        return;
    }
    quelt::sysToolHooks().openDocument(help);
}

void TflowimageF1::closeEvent(QCloseEvent *event)
{
    // The page lives until the program ends: closing only minimizes it.
    event->ignore();
    // Minimizes the MDI frame when the page sits in one, else the page itself.
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->showMinimized();
    else
        showMinimized();
}

namespace quelt {

TflowimageF1 *openHomePage(TMainForm &form)
{
    // The page is owned by the main form and is registered as the last instance under its object
    // name before it opens.
    auto *page = new TflowimageF1(&form);
    WindowRegistry::instance().setLastInstance(page->objectName(), page);
    QMdiSubWindow *sub = form.openChild(page);
    // openChild may return null; the page is then not maximized, but the speed buttons are still
    // refreshed.
    if (sub)
        sub->showMaximized();
    form.MainMDIspeedButtonCheck();
    return page;
}

} // namespace quelt
