/*
 * Builds the fixed-height record toolbar: a search line edit followed by a row of flat tool
 * buttons placed at absolute x positions, each made by one local lambda that gives it the shared
 * font, a standard style icon and its text beside the icon. The exit button then swaps its style
 * icon for a hand-drawn door picture and shows only that picture. The home-page handler looks
 * through the main window's MDI children for the one named by main_home_form, and paintEvent draws
 * a vertical gradient behind the children before the frame's own painting.
 */
#include "shell/ttoolbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "common/globals.h"
#include "platform/ui/mdi.h"
#include "platform/ui/style.h"
#include "shell/mainform.h"

namespace {

// The exit button's picture: an open door with an arrow.
QIcon exitIcon()
{
    // The 28×22 size matches the icon size later set on the exit button, so the picture is shown
    // unscaled; the transparent fill is needed because a new QPixmap's contents are undefined.
    QPixmap pm(28, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x33, 0x11), 1.5));
    p.setBrush(QColor(0xC8, 0x8A, 0x4A));
    p.drawRect(QRectF(3, 2, 12, 18));
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawEllipse(QPointF(12, 11), 1.2, 1.2);
    // Three strokes make the arrow: a shaft from x 17 to 26 at the door's mid height y 11, and two
    // heads meeting its tip at (26, 11) from 4 pixels above and below.
    p.setPen(QPen(QColor(0xCC, 0x11, 0x11), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 11), QPointF(26, 11));
    p.drawLine(QPointF(22, 7), QPointF(26, 11));
    p.drawLine(QPointF(22, 15), QPointF(26, 11));
    return QIcon(pm);
}

} // namespace

Tttoolbar::Tttoolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("toolbar"));
    // The height 41 leaves room for the 25-pixel buttons placed at y 10; the minimum width 1000
    // keeps the last button, the exit button ending at 920 + 73 = 993, inside the frame.
    setFixedHeight(41);
    setMinimumWidth(1000);
    qui::setBackground(this, 0xF0CAA6);

    const QFont font = qui::mingFont(15);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(24, 10, 137, 25);
    Edit1->setFont(font);

    QStyle *st = style();
    // Every button shares the same top (10), height (25) and font; only name, caption, x position,
    // width, tooltip and icon differ. The lambda captures font and st by reference and is only
    // called inside this constructor, while both are alive.
    auto button = [&](const char *name, const QString &caption, int left, int width,
                      const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setGeometry(left, 10, width, 25);
        b->setFont(font);
        b->setAutoRaise(true);
        b->setIcon(st->standardIcon(icon));
        b->setIconSize(QSize(14, 14));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // With NoFocus, clicking a button does not pull the keyboard focus away from the field
        // being edited.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton10 = button("SpeedButton10", QStringLiteral("搜尋"), 160, 60, {},
                           QStyle::SP_FileDialogContentsView);
    // The tooltips only name the Alt shortcuts; no shortcut is bound in this constructor.
    sbinsert = button("sbinsert", QStringLiteral("新增"), 224, 60, QStringLiteral("ALT+A "),
                      QStyle::SP_FileIcon);
    sbdelete = button("sbdelete", QStringLiteral("刪除"), 283, 60, QStringLiteral("ALT+D"),
                      QStyle::SP_TrashIcon);
    sbpost = button("sbpost", QStringLiteral("存檔"), 343, 60, QStringLiteral("ALT+S"),
                    QStyle::SP_DialogSaveButton);
    sbcancel = button("sbcancel", QStringLiteral("取消"), 403, 60, QStringLiteral("ALT+C"),
                      QStyle::SP_DialogCancelButton);
    sbprint = button("sbprint", QStringLiteral("列印"), 463, 60, QStringLiteral("ALT+P"),
                     QStyle::SP_FileDialogDetailedView);
    sbprior = button("sbprior", QStringLiteral("前筆"), 523, 60, QStringLiteral("ALT+V"),
                     QStyle::SP_ArrowLeft);
    sbnext = button("sbnext", QStringLiteral("後筆"), 583, 60, QStringLiteral("ALT+N"),
                    QStyle::SP_ArrowRight);
    sblock = button("sblock", QStringLiteral("審核"), 643, 60, {}, QStyle::SP_DialogApplyButton);
    sbunlock = button("sbunlock", QStringLiteral("解瑣"), 703, 60, {},
                      QStyle::SP_DialogResetButton);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("重讀"), 763, 60, {},
                          QStyle::SP_BrowserReload);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("回主頁"), 832, 80, {},
                          QStyle::SP_DirHomeIcon);
    // The exit button is created without a caption; the calls below replace its standard icon with
    // exitIcon() and switch to icon-only style so the 28×22 picture fills the icon area.
    sbexit = button("sbexit", QString(), 920, 73, QStringLiteral("ALT+X"),
                    QStyle::SP_DialogCloseButton);
    sbexit->setIcon(exitIcon());
    sbexit->setIconSize(QSize(28, 22));
    sbexit->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void Tttoolbar::SpeedButton1Click()
{
    // Nothing happens before the main window exists, when main_home_form is empty, or when no
    // child window carries that name.
    if (!MainForm)
        return;
    for (QMdiSubWindow *sub : MainForm->childWindows()) {
        // The first child whose name equals main_home_form is maximized and made the active
        // subwindow, and the loop stops there.
        if (!main_home_form.isEmpty() && qui::childName(sub) == main_home_form) {
            sub->showMaximized();
            MainForm->mdiArea()->setActiveSubWindow(sub);
            return;
        }
    }
}

void Tttoolbar::paintEvent(QPaintEvent *event)
{
    // The frame's background picture: sky blue fading to white at the top.
    QPainter p(this);
    // The gradient spans the frame's current height, so the colour stops follow any height change.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(0.5, qui::bgr(0xF0CAA6).lighter(108));
    g.setColorAt(1, qui::bgr(0xF0CAA6));
    p.fillRect(rect(), g);
    p.setPen(qui::bgr(0xF0CAA6).darker(130));
    p.drawLine(0, height() - 1, width(), height() - 1);
    // The base class paints after the gradient, so the frame's own drawing ends up on top of it.
    QFrame::paintEvent(event);
}
