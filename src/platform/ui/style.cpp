/*
 * Shared window helpers: $BBGGRR colours, the application and Ming fonts, a read-only look for
 * line edits, Qt's own translations, and Enter as a focus key. enterMovesFocus leaves Enter to
 * grids and multi-line editors by asking isInsideGrid and isMultiLineEditor. Otherwise it calls
 * focusNextInside, which rebuilds the window's tab chain on each call and steps along it.
 */
#include "platform/ui/style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qui {

QColor bgr(unsigned value)
{
    // The low byte is red, the next green and the third blue. bgr(0x123456) gives red 0x56, green
    // 0x34 and blue 0x12; bits above the third byte are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void setBackground(QWidget *widget, unsigned bgrValue)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, bgr(bgrValue));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

static QStringList uiFamilies()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans Mono CJK TC")};
}

// The Ming faces where installed, then the application's families. A face
// that is missing is left out rather than skipped at each lookup: a list that
// starts like the application font's shares its fallback fonts, which
// fontconfig otherwise works out again for every family list.
static const QStringList &mingFamilies()
{
    // Built on the first call only, so the installed faces are checked once and a face installed
    // later is not seen.
    static const QStringList families = [] {
        QStringList list;
        for (const QString &name : {QStringLiteral("新細明體"), QStringLiteral("PMingLiU")})
            if (QFontDatabase::hasFamily(name))
                list << name;
        return list << uiFamilies();
    }();
    return families;
}

QFont mingFont(int pixelSize)
{
    QFont f;
    f.setFamilies(mingFamilies());
    f.setPixelSize(pixelSize);
    return f;
}

void setupApplicationFont()
{
    QFont f = QApplication::font();
    f.setFamilies(uiFamilies());
    f.setPointSize(10);
    QApplication::setFont(f);
}

void setReadOnlyLook(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    // Base is the colour behind the text, so giving it the Window colour makes the box blend into
    // the form.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

bool setupApplicationLanguage()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const QString &name : {QStringLiteral("qtbase_zh_TW"), QStringLiteral("qt_zh_TW")}) {
        // Parented to the application, so an installed translator lives as long as it does; one
        // that fails to load is deleted at once. Either file loading is enough to return true.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            loaded = true;
        } else {
            delete translator;
        }
    }
    return loaded;
}

bool enterMovesFocus(QWidget *window, const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (isInsideGrid(focus) || isMultiLineEditor(focus))
        return false;
    focusNextInside(window);
    return true;
}

QWidget *focusNextInside(QWidget *root, bool backward)
{
    QList<QWidget *> chain;
    QWidget *w = root;
    // Walk the window's focus chain once round, keeping the controls of root.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == root)
            break;
        if (!root->isAncestorOf(w))
            continue;
        // Kept: controls inside root that take Tab focus, are visible and enabled, and have no
        // focus proxy. The guard of 10000 steps ends the walk even if the chain never comes back
        // to root.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root) && w->isEnabled() && !w->focusProxy()
            && !chain.contains(w))
            chain.append(w);
    }
    if (chain.isEmpty())
        return nullptr;
    QWidget *current = QApplication::focusWidget();
    // The focus widget is followed to its final proxy, then up its parents until one is in the
    // chain, so focus inside a composite control counts as that control.
    while (current && current->focusProxy())
        current = current->focusProxy();
    int at = -1;
    for (QWidget *c = current; c && at < 0 && c != root; c = c->parentWidget())
        at = chain.indexOf(c);
    const int n = int(chain.size());
    // With n = 4 and at = 1, forward gives (1 + 1) % 4 = 2 and backward (1 + 3) % 4 = 0. Focus
    // outside the chain goes to the first control, or to the last when backward.
    const int next = at < 0 ? (backward ? n - 1 : 0) : (at + (backward ? n - 1 : 1)) % n;
    chain[next]->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return chain[next];
}

bool isInsideGrid(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    return false;
}

bool isMultiLineEditor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w))
            return true;
    return false;
}

} // namespace qui
