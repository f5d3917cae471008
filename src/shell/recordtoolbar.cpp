/*
 * Builds the strip of record buttons that sits at the top of each record window, and paints its
 * background. The constructor places a search box and a row of auto-raised tool buttons at fixed
 * pixel positions. One lambda makes every button, so they all share the same top, height, font,
 * icon size and no-focus policy. The exit button is then reworked to show only a drawn door
 * picture. Buttons take no focus, so the control being typed into keeps it.
 */
#include "shell/recordtoolbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "platform/ui/style.h"

namespace {

// The exit button's picture: an open door with an arrow.
QIcon exitIcon()
{
    // The 28×22 size matches the icon size the exit button is given, so the picture is not scaled.
    QPixmap pm(28, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x33, 0x11), 1.5));
    p.setBrush(QColor(0xC8, 0x8A, 0x4A));
    // The door spans x 3–15, y 2–20; the knob at (12, 11) sits inside its right edge.
    p.drawRect(QRectF(3, 2, 12, 18));
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawEllipse(QPointF(12, 11), 1.2, 1.2);
    p.setPen(QPen(QColor(0xCC, 0x11, 0x11), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The arrow shaft runs from x 17 to 26 at y 11, and its two head strokes meet at the tip (26,
    // 11).
    p.drawLine(QPointF(17, 11), QPointF(26, 11));
    p.drawLine(QPointF(22, 7), QPointF(26, 11));
    p.drawLine(QPointF(22, 15), QPointF(26, 11));
    return QIcon(pm);
}

} // namespace

RecordToolbar::RecordToolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("toolbar"));
    setFixedHeight(41);
    // The last button ends at 920 + 73 = 993, so a width of 1000 keeps every button visible.
    setMinimumWidth(1000);
    qui::setBackground(this, 0xF0CAA6);

    const QFont font = qui::mingFont(15);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setGeometry(24, 10, 137, 25);
    m_searchEdit->setFont(font);

    QStyle *st = style();
    // Captures the font and style by reference, which is fine because it is only called inside
    // this constructor.
    auto button = [&](const char *name, const QString &caption, int left, int width, const QString &hint,
                      QStyle::StandardPixmap icon) {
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
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_searchButton = button("searchButton", QStringLiteral("搜尋"), 160, 60, {}, QStyle::SP_FileDialogContentsView);
    m_addButton = button("addButton", QStringLiteral("新增"), 224, 60, QStringLiteral("ALT+A "), QStyle::SP_FileIcon);
    m_deleteButton =
        button("deleteButton", QStringLiteral("刪除"), 283, 60, QStringLiteral("ALT+D"), QStyle::SP_TrashIcon);
    m_saveButton =
        button("saveButton", QStringLiteral("存檔"), 343, 60, QStringLiteral("ALT+S"), QStyle::SP_DialogSaveButton);
    m_cancelButton =
        button("cancelButton", QStringLiteral("取消"), 403, 60, QStringLiteral("ALT+C"), QStyle::SP_DialogCancelButton);
    m_printButton = button("printButton", QStringLiteral("列印"), 463, 60, QStringLiteral("ALT+P"),
                           QStyle::SP_FileDialogDetailedView);
    m_previousButton =
        button("previousButton", QStringLiteral("前筆"), 523, 60, QStringLiteral("ALT+V"), QStyle::SP_ArrowLeft);
    m_nextButton =
        button("nextButton", QStringLiteral("後筆"), 583, 60, QStringLiteral("ALT+N"), QStyle::SP_ArrowRight);
    m_approveButton = button("approveButton", QStringLiteral("審核"), 643, 60, {}, QStyle::SP_DialogApplyButton);
    m_withdrawButton = button("withdrawButton", QStringLiteral("解瑣"), 703, 60, {}, QStyle::SP_DialogResetButton);
    m_reloadButton = button("reloadButton", QStringLiteral("重讀"), 763, 60, {}, QStyle::SP_BrowserReload);
    m_homeButton = button("homeButton", QStringLiteral("回主頁"), 832, 80, {}, QStyle::SP_DirHomeIcon);
    // The lambda's caption, icon and text-beside style are all replaced below.
    m_exitButton = button("exitButton", QString(), 920, 73, QStringLiteral("ALT+X"), QStyle::SP_DialogCloseButton);
    m_exitButton->setIcon(exitIcon());
    m_exitButton->setIconSize(QSize(28, 22));
    m_exitButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void RecordToolbar::paintEvent(QPaintEvent *event)
{
    // The frame's background picture: sky blue fading to white at the top.
    QPainter p(this);
    // The gradient runs vertically, from y 0 (white) to the bottom edge (the base colour).
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(0.5, qui::bgr(0xF0CAA6).lighter(108));
    g.setColorAt(1, qui::bgr(0xF0CAA6));
    p.fillRect(rect(), g);
    p.setPen(qui::bgr(0xF0CAA6).darker(130));
    // A darker line on the last pixel row separates the toolbar from the client area below.
    p.drawLine(0, height() - 1, width(), height() - 1);
    // Called after the fill, so the frame's own drawing lands on top of the gradient.
    QFrame::paintEvent(event);
}
