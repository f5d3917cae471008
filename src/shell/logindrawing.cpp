/*
 * Draws the login title into a transparent 472 by 74 image, all in white and left-aligned: "Quelt"
 * in bold 30-pixel type in a 50-row band at the top, then the 18-pixel subtitle in a 30-row band
 * from row 44.
 */
#include "shell/logindrawing.h"

#include <QFont>
#include <QPainter>

namespace quelt {

namespace {

constexpr int kTitleWidth = 472;
constexpr int kTitleHeight = 74;

// The login dialog's families (qui::mingFont), kept here so that the build's
// drawing program links Qt's Gui alone.
QFont titleFont(int pixelSize)
{
    QFont f;
    // The families are tried in order, so a machine without the first one falls back to the next.
    f.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans Mono CJK TC")});
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace

QImage drawLoginTitle()
{
    QImage img(kTitleWidth, kTitleHeight, QImage::Format_ARGB32_Premultiplied);
    // Transparent fill, so only the text covers whatever the title is drawn on.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    QFont f = titleFont(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, kTitleWidth, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelt"));
    p.setFont(titleFont(18));
    p.drawText(QRect(0, 44, kTitleWidth, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("企業經營管理系統"));
    return img;
}

} // namespace quelt
