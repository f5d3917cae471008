/*
 * Shows a prepared report's pages in a dialog, one page at a time. PageView paints a single page
 * of the report's Document at a zoom inside a scroll area, and PreviewWindow builds a toolbar
 * around it for zoom, paging, find, print, page set-up and export. The page spin box is the only
 * store of the current page: setCurrentPage, setZoom and refresh keep the spin box, the page
 * label, the zoom text and the view in step. The constructor prepares the report when it has no
 * pages yet, and the first showing fits the page's width. Print and page set-up share one QPrinter
 * kept for the window's life, and export and print both write the pages already on screen.
 */
#include "platform/report/preview.h"
#include "platform/report/export.h"
#include "platform/report/render.h"
#include "platform/report/report_p.h"
#include "platform/ui/messages.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qrep {

/// Paints one page at the window's zoom.
class PageView : public QWidget {
public:
    // Holds a reference to the document, which must outlive the view; the background is not
    // auto-filled because paintEvent fills the whole widget itself.
    explicit PageView(const Document &doc) : m_doc(doc) { setAutoFillBackground(false); }
    // No clamping here: an index outside the document paints only the grey background at the
    // fallback page size.
    void setPage(int page)
    {
        m_page = page;
        resizeToPage();
        update();
    }
    void setZoom(double zoom)
    {
        m_zoom = zoom;
        resizeToPage();
        update();
    }
    // Zoom 1.0 is actual size at the logical DPI; at 96 dpi that is 96 / 25.4, about 3.78 dots a
    // millimetre.
    double dotsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }
    // Falls back to 210 x 297 mm when the index is out of range, for example when the document has
    // no pages.
    QSizeF pageSizeMm() const
    {
        return m_page >= 0 && m_page < m_doc.pages.size() ? m_doc.pages[m_page].size : QSizeF(210, 297);
    }
    // The widget size sets the scroll range. A 210 mm page at 3.78 dots/mm is 793.7 dots, rounded
    // up to 794, plus 2 x 12 margin gives 818 pixels.
    void resizeToPage()
    {
        const QSizeF s = pageSizeMm() * dotsPerMm();
        resize(int(std::ceil(s.width())) + 2 * kMargin, int(std::ceil(s.height())) + 2 * kMargin);
    }
    // Grey border round the paper; widthZoom and zoomToPage subtract it on both sides.
    static constexpr int kMargin = 12;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (m_page < 0 || m_page >= m_doc.pages.size())
            return;
        const QSizeF s = pageSizeMm() * dotsPerMm();
        const QRectF paper(kMargin, kMargin, s.width(), s.height());
        // The shadow is offset 3 pixels and drawn before the paper, so only its right and bottom
        // edges stay visible.
        p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        p.fillRect(paper, Qt::white);
        paintPage(p, m_doc.pages[m_page], dotsPerMm(), paper.topLeft());
    }

private:
    const Document &m_doc;
    int m_page = 0;
    double m_zoom = 1;
};

// Keeps QPrinter out of the header, which only forward-declares this struct.
struct PreviewWindow::PrinterHolder {
    QPrinter printer{QPrinter::HighResolution};
};

PreviewWindow::PreviewWindow(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_printer(std::make_unique<PrinterHolder>())
{
    setWindowTitle(QStringLiteral("預覽列印"));
    // Most of the screen: a landscape page wants the room.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1000, 780);
    // 90% of the available screen, but never smaller than 900 x 700.
    resize(std::max(900, room.width() * 9 / 10), std::max(700, room.height() * 9 / 10));
    // Prepares only when there are no pages, so a report that showPreview has already prepared is
    // not run a second time.
    if (m_report.document().pages.isEmpty())
        m_report.prepare();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_report.document());
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Item data is the zoom as a fraction; -1 and -2 mark "fit width" and "whole page" in the
    // handler below.
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QString::number(z) + u'%', z / 100.0);
    m_zoomBox->addItem(QStringLiteral("頁寬"), -1.0);
    m_zoomBox->addItem(QStringLiteral("整頁"), -2.0);
    // activated fires on a user's choice even when the same item is picked again, so choosing a
    // fit entry refits after the window has been resized.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        const double z = m_zoomBox->itemData(i).toDouble();
        if (z == -1.0)
            zoomToWidth();
        else if (z == -2.0)
            zoomToPage();
        else if (z > 0)
            setZoom(z);
    });
    // Typed text such as "150%" becomes 1.5; unreadable or non-positive input makes refresh put
    // the current zoom text back.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        QString t = m_zoomBox->currentText();
        t.remove(u'%');
        bool ok = false;
        const double z = t.trimmed().toDouble(&ok);
        if (ok && z > 0)
            setZoom(z / 100);
        else
            refresh();
    });
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addSeparator();
    // Each action's object name is its text, so an action can be found by its label.
    auto act = [this](const QString &text, const QKeySequence &key, auto fn) {
        QAction *a = m_toolBar->addAction(text);
        a->setObjectName(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    act(QStringLiteral("第一頁"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(0); });
    act(QStringLiteral("上一頁"), QKeySequence(), [this] { setCurrentPage(currentPage() - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("page"));
    // The range is at least 1 so an empty document still has the value 1, that is, page index 0.
    m_pageBox->setRange(1, std::max(1, pageCount()));
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != currentPage())
            setCurrentPage(v - 1);
    });
    m_toolBar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(this);
    m_toolBar->addWidget(m_pageLabel);
    act(QStringLiteral("下一頁"), QKeySequence(), [this] { setCurrentPage(currentPage() + 1); });
    act(QStringLiteral("最後一頁"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setCurrentPage(pageCount() - 1); });
    m_toolBar->addSeparator();
    m_findBox = new QLineEdit(this);
    m_findBox->setObjectName(QStringLiteral("find"));
    m_findBox->setPlaceholderText(QStringLiteral("尋找"));
    m_findBox->setMaximumWidth(140);
    connect(m_findBox, &QLineEdit::returnPressed, this, [this] {
        if (!m_findBox->text().isEmpty() && !find(m_findBox->text()))
            warn(QStringLiteral("尋找"), QStringLiteral("找不到: ") + m_findBox->text());
    });
    m_toolBar->addWidget(m_findBox);
    m_toolBar->addSeparator();
    act(QStringLiteral("列印"), QKeySequence::Print, [this] { print(); });
    act(QStringLiteral("版面設定"), QKeySequence(), [this] { pageSetup(); });
    auto *exportButton = new QToolButton(this);
    exportButton->setText(QStringLiteral("匯出"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    menu->addAction(QStringLiteral("PDF 檔"), this, [this] { chooseExport(QStringLiteral("pdf")); });
    menu->addAction(QStringLiteral("JPEG 圖檔"), this, [this] { chooseExport(QStringLiteral("jpg")); });
    menu->addAction(QStringLiteral("RTF 檔"), this, [this] { chooseExport(QStringLiteral("rtf")); });
    menu->addAction(QStringLiteral("Excel 檔"), this, [this] { chooseExport(QStringLiteral("xlsx")); });
    exportButton->setMenu(menu);
    m_toolBar->addWidget(exportButton);
    m_toolBar->addSeparator();
    act(QStringLiteral("離開"), QKeySequence(), [this] { reject(); });

    // The printer starts with the first page's size in millimetres, before any page set-up the
    // user makes.
    if (!m_report.document().pages.isEmpty())
        m_printer->printer.setPageSize(QPageSize(m_report.document().pages.first().size, QPageSize::Millimeter));
    // Fills the page label and zoom text before the window first shows.
    refresh();
}

PreviewWindow::~PreviewWindow() = default;

QWidget *PreviewWindow::pageView() const
{
    return m_view;
}

int PreviewWindow::pageCount() const
{
    return m_report.document().pageCount();
}

int PreviewWindow::currentPage() const
{
    return m_pageBox->value() - 1;
}

// Clamps to the document: with 5 pages, 7 becomes 4 and -1 becomes 0; with none, 0. The view
// scrolls back to the top of the new page.
void PreviewWindow::setCurrentPage(int index)
{
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    m_pageBox->setValue(index + 1);
    m_view->setPage(index);
    m_scroll->verticalScrollBar()->setValue(0);
    refresh();
}

// Derived back from the view's dots per millimetre, so it reports the clamped zoom actually in
// use.
double PreviewWindow::zoom() const
{
    return m_view->dotsPerMm() * 25.4 / m_view->logicalDpiX();
}

void PreviewWindow::setZoom(double zoom)
{
    // Limited to 10%..800%; typing 1000% gives 8.0 and the box then shows 800%.
    m_view->setZoom(std::clamp(zoom, 0.1, 8.0));
    refresh();
}

double PreviewWindow::widthZoom() const
{
    // Viewport width less both margins, over the page width in dots at zoom 1: an 800-pixel
    // viewport at 96 dpi gives 776 / 793.7, about 0.98.
    const double avail = m_scroll->viewport()->width() - 2 * PageView::kMargin;
    return avail / (m_view->pageSizeMm().width() * m_view->logicalDpiX() / 25.4);
}

void PreviewWindow::zoomToWidth()
{
    setZoom(widthZoom());
}

void PreviewWindow::zoomToPage()
{
    // The smaller of the width and height ratios, so the whole page fits both ways.
    const QSizeF s = m_view->pageSizeMm() * (m_view->logicalDpiX() / 25.4);
    const double zw = (m_scroll->viewport()->width() - 2 * PageView::kMargin) / s.width();
    const double zh = (m_scroll->viewport()->height() - 2 * PageView::kMargin) / s.height();
    setZoom(std::min(zw, zh));
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The viewport has its real size only once shown, so fitting waits until here; m_fitted makes
    // it happen once, keeping the user's zoom on later showings.
    if (m_fitted)
        return;
    m_fitted = true;
    // The whole width of the page in sight, never above its actual size.
    setZoom(std::min(1.0, widthZoom()));
}

void PreviewWindow::refresh()
{
    // The page count is read again each time; lround turns a zoom of 0.983 into "98%".
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageLabel->setText(QStringLiteral(" / %1 ").arg(pageCount()));
    m_zoomBox->setEditText(QString::number(std::lround(zoom() * 100)) + u'%');
    m_view->setPage(currentPage());
}

// PageUp and PageDown turn pages instead of scrolling within one.
void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageDown) {
        setCurrentPage(currentPage() + 1);
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        setCurrentPage(currentPage() - 1);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The suffix is compared case-insensitively and "jpeg" is taken as well as "jpg". `error` starts
// as the unsupported-type message, which is what the warning shows when no suffix matches; JPEG
// export counts as done when the writer returns a non-empty list.
bool PreviewWindow::exportTo(const QString &path)
{
    // The pages on screen are the pages written.
    const Document &doc = m_report.document();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString error = QStringLiteral("不支援的檔案類型: ") + path;
    bool ok = false;
    if (suffix == QLatin1String("pdf"))
        ok = writePdf(doc, path, &error);
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        ok = !writeJpegPages(doc, path, 300, 90, &error).isEmpty();
    else if (suffix == QLatin1String("rtf"))
        ok = writeRtf(doc, path, &error);
    else if (suffix == QLatin1String("xlsx"))
        ok = writeXlsx(doc, path, &error);
    if (!ok)
        warn(QStringLiteral("匯出"), error);
    return ok;
}

void PreviewWindow::chooseExport(const QString &suffix)
{
    static const QHash<QString, QString> filters = {
        {QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)")},
        {QStringLiteral("jpg"), QStringLiteral("JPEG (*.jpg)")},
        {QStringLiteral("rtf"), QStringLiteral("RTF (*.rtf)")},
        {QStringLiteral("xlsx"), QStringLiteral("Excel (*.xlsx)")},
    };
    // The suggested name is the report's export name plus the suffix; an empty path means the
    // dialog was cancelled and nothing is written.
    const QString path = saveFileHook()(this, m_report.exportName() + u'.' + suffix, filters.value(suffix));
    if (!path.isEmpty())
        exportTo(path);
}

// Starts at the page after the current one and wraps round; step n comes back to the current page,
// so a match only there is found last. With no pages the loop never runs, so there is no modulo by
// zero.
bool PreviewWindow::find(const QString &text)
{
    const int n = pageCount();
    for (int step = 1; step <= n; ++step) {
        const int page = (currentPage() + step) % n;
        if (m_report.document().pages[page].text().contains(text, Qt::CaseInsensitive)) {
            setCurrentPage(page);
            return true;
        }
    }
    return false;
}

void PreviewWindow::print()
{
    QPrinter &printer = m_printer->printer;
    // The range is reset to every page on each call; the hook returning false means the dialog was
    // cancelled.
    printer.setFromTo(1, pageCount());
    if (!printDialogHook()(printer, this))
        return;
    QString error;
    if (!printDocument(m_report.document(), printer, &error))
        warn(QStringLiteral("列印"), error);
}

void PreviewWindow::pageSetup()
{
    // Edits the same printer that print uses, so the set-up carries over to the next print.
    QPageSetupDialog dialog(&m_printer->printer, this);
    qui::execModal(dialog);
}

void Report::showPreview(QWidget *parent)
{
    // On failure the error is shown and no window opens; on success the window finds the pages
    // already prepared.
    if (!prepare()) {
        warn(QStringLiteral("預覽列印"), lastError());
        return;
    }
    PreviewWindow window(*this, parent);
    qui::execModal(window);
}

} // namespace qrep
