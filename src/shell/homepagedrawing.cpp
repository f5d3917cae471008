/*
 * Paints the home page's images from the picture table. That covers the background (title,
 * coloured lanes, arrows and inscribed areas), a 70 x 70 tile per picture in three states, the
 * exit button in two states, and a UTF-8 help page listing every caption. All drawings share one
 * font fallback list and one colour per lane, chosen by a picture's top. Table coordinates are
 * shifted right by two pixels because the page places the background label at x = -2.
 */
#include "shell/homepagedrawing.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quelt {
namespace {

// Families are tried in order, so CJK captions fall back to the Noto fonts when the first family
// lacks a glyph.
QFont uiFont(int pixelSize, bool bold = false)
{
    QFont f;
    f.setFamilies(
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Serif CJK TC")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// One colour per lane of the flowchart (by the picture's row).
QColor laneColour(int top)
{
    // Matched on the exact top of a row; any other top, including the 496 row, takes the default
    // colour.
    switch (top) {
    case 56:
        return QColor(0x3a, 0x7b, 0xc8); // master data
    case 172:
        return QColor(0x2e, 0x9e, 0x6a); // sales
    case 276:
        return QColor(0xd0, 0x7a, 0x22); // purchasing
    case 395:
        return QColor(0x8a, 0x4f, 0xc0); // bank and ledger
    case 700:
        return QColor(0x1f, 0x8a, 0x9a); // repair and customer service
    default:
        return QColor(0xc0, 0x3e, 0x5a); // cash and cheques
    }
}

void arrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // The head is built from the tip back toward the start: two 10-pixel lines at 25 degrees on
    // either side of the shaft, closed into a triangle filled with the pen colour.
    QLineF line(to, from);
    QLineF a = line;
    a.setLength(10);
    a.setAngle(line.angle() + 25);
    QLineF b = line;
    b.setLength(10);
    b.setAngle(line.angle() - 25);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(a.p2());
    head.lineTo(b.p2());
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

const FlowPicture *pictureOf(const char *window)
{
    // Linear search by window name; returns null when no entry matches.
    for (const FlowPicture &pic : kFlowPictures)
        if (qstrcmp(pic.window, window) == 0)
            return &pic;
    return nullptr;
}

QPointF rightOf(const char *window)
{
    // The name must be in the table, since the result is used without a check. A picture at left
    // 582, top 172 gives (582 + 2 + 70 + 4, 172 + 35) = (658, 207).
    const FlowPicture *p = pictureOf(window);
    return QPointF(p->left - kBackgroundLeft + kPictureSize + 4, p->top + kPictureSize / 2.0);
}

QPointF leftOf(const char *window)
{
    const FlowPicture *p = pictureOf(window);
    // Four pixels before the picture's left edge: left 685 gives x = 685 + 2 - 4 = 683.
    return QPointF(p->left - kBackgroundLeft - 4, p->top + kPictureSize / 2.0);
}

} // namespace

QImage drawFlowBackground()
{
    QImage img(kBackgroundWidth, kBackgroundHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kBackgroundHeight);
    g.setColorAt(0, QColor(0xee, 0xf5, 0xfc));
    g.setColorAt(1, QColor(0xc8, 0xdc, 0xf0));
    p.fillRect(img.rect(), g);

    // Title block on the left.
    p.setPen(QColor(0x1f, 0x3b, 0x63));
    p.setFont(uiFont(40, true));
    p.drawText(QRect(30, 60, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelt"));
    p.setFont(uiFont(26, true));
    p.drawText(QRect(30, 120, 420, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("企業進銷存管理系統"));
    p.setFont(uiFont(16));
    p.drawText(QRect(30, 170, 400, 120), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("點選右方流程圖示開啟作業視窗；\n將滑鼠移到圖示上可看到提示效果。"));

    // Lanes behind each row of pictures.
    struct Lane {
        int top;
        const char *label;
    };
    const Lane lanes[] = {{56, "基本資料"},  {172, "銷貨流程"}, {276, "採購進貨"},
                          {395, "銀行帳務"}, {496, "票據出納"}, {700, "維修客服"}};
    for (const Lane &lane : lanes) {
        QColor c = laneColour(lane.top);
        // Each lane is a rounded box from x 440 to 910, starting 10 pixels above the row and 90
        // high, so a 70-pixel picture sits inside with 10 pixels to spare on each side.
        QRectF r(440, lane.top - 10, 470, kPictureSize + 20);
        QColor fill = c.lighter(185);
        fill.setAlpha(170);
        p.setPen(QPen(c, 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(r, 12, 12);
        p.setPen(c.darker(130));
        p.setFont(uiFont(15, true));
        QRectF labelBox(r.left() - 2, r.top(), 30, r.height());
        // Splitting on the empty string yields one entry per character. Joined by newlines, a
        // four-character label reads top to bottom in the 30-pixel strip.
        p.drawText(labelBox.adjusted(6, 0, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(lane.label).split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
    }

    // The flow of goods and money between the pictures.
    p.setPen(QPen(QColor(0x44, 0x55, 0x66), 2.5));
    // Each pair draws an arrow from the right side of the first picture to the left side of the
    // second, so every name must exist in the table.
    const char *flows[][2] = {{"order_2", "stock"},   {"stock", "stock_2"},  {"order_3", "stock_3"},
                              {"stock_3", "stock_4"}, {"cash1F", "note1F"},  {"note1F", "fincF"},
                              {"cash_MF", "note2F"},  {"note2F", "che_depF"}};
    for (auto &f : flows)
        arrow(p, rightOf(f[0]), leftOf(f[1]));

    // Inscribed areas: the page lays flat buttons over them.
    for (const FlowArea &area : kFlowAreas) {
        // Shifted like the pictures, so the buttons the page places at the table positions cover
        // these boxes.
        QRectF r(area.left - kBackgroundLeft, area.top, area.width, area.height);
        p.setPen(QPen(QColor(0x1f, 0x3b, 0x63), 1));
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawRoundedRect(r, 5, 5);
        p.setFont(uiFont(14, true));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(area.inscription));
    }
    return img;
}

QImage drawFlowTile(const FlowPicture &picture, int state)
{
    QImage img(kPictureSize, kPictureSize, QImage::Format_RGB32);
    QColor lane = laneColour(picture.top);
    img.fill(lane.lighter(185));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // State 2 lightens the face and adds a 3-pixel gold border. State 3 darkens it, drops the
    // shadow and moves it 2 pixels down and right. Any other state draws the normal face.
    QColor face = state == 2 ? lane.lighter(125) : state == 3 ? lane.darker(125) : lane;
    const qreal shift = state == 3 ? 2 : 0;
    QRectF r(3 + shift, 3 + shift, kPictureSize - 7, kPictureSize - 7);
    if (state != 3) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(r.translated(2, 2), 10, 10);
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, face.lighter(130));
    g.setColorAt(1, face);
    p.setBrush(g);
    p.setPen(QPen(state == 2 ? QColor(0xff, 0xd7, 0x00) : face.darker(140), state == 2 ? 3 : 1.5));
    p.drawRoundedRect(r, 10, 10);

    const QString caption = QString::fromUtf8(picture.caption);
    p.setPen(Qt::white);
    p.setFont(uiFont(26, true));
    // The caption's first character is drawn large across the top of the tile.
    p.drawText(QRectF(r.left(), r.top() + 2, r.width(), 36), Qt::AlignCenter, caption.left(1));
    // Short captions fit in one line; the longer ones drop the "管理"/"資料" tail.
    QString small = caption.size() > 4 ? caption.left(4) : caption;
    // "應收票據管理" shows "應收票據" at 12 pixels, while "訂購單" stays whole at 13.
    p.setFont(uiFont(small.size() > 3 ? 12 : 13, true));
    p.drawText(QRectF(r.left(), r.top() + 38, r.width(), 22), Qt::AlignCenter, small);
    return img;
}

QImage drawFlowExit(bool pressed)
{
    QImage img(kExitWidth, kExitHeight, QImage::Format_RGB32);
    img.fill(QColor(0xee, 0xf5, 0xfc));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal shift = pressed ? 2 : 0;
    // Pressed moves the face 2 pixels down and right and darkens it, the same way a pressed tile
    // does.
    QRectF r(2 + shift, 2 + shift, kExitWidth - 6, kExitHeight - 6);
    QColor face = pressed ? QColor(0x9a, 0x1e, 0x1e) : QColor(0xc8, 0x32, 0x32);
    p.setBrush(face);
    p.setPen(QPen(face.darker(140), 1.5));
    p.drawRoundedRect(r, 8, 8);
    p.setPen(Qt::white);
    p.setFont(uiFont(18, true));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("離開"));
    return img;
}

QByteArray flowHelpPage()
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head><meta charset=\"utf-8\">"
                                  "<title>操作說明</title></head>\n<body>\n<h1>操作說明</h1>\n"
                                  "<p>主頁以流程圖呈現日常作業：點選圖示即開啟該作業視窗，與功能表的同名項目相同，"
                                  "並依使用者權限檢查是否可以使用。</p>\n<ul>\n");
    // One list item per table entry, in table order.
    for (const FlowPicture &pic : kFlowPictures)
        html += QStringLiteral("<li>%1</li>\n").arg(QString::fromUtf8(pic.caption));
    html += QStringLiteral("</ul>\n<p>同時最多可開啟八個作業視窗；"
                           "右上角「離開」按鈕可結束系統。</p>\n</body>\n</html>\n");
    return html.toUtf8();
}

} // namespace quelt
