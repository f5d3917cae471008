/*
 * Turns a rendered report Document into PDF, per-page JPEG, RTF and XLSX files, and sends it to a
 * printer. PDF output and printing draw each page through PagePainter. JPEG files come from
 * pageImage and a libjpeg loaded on first use, and the RTF writer embeds its pictures through the
 * same JPEG encoder. The RTF writer rebuilds each band as table rows, and the XLSX writer fills
 * one sheet row per band through a loaded spreadsheet library. A finished PDF, including one
 * printed to a file, is rewritten so radical glyphs map to unified ideographs. Print and save
 * dialogs go through replaceable hooks held in function-local statics, and a scoped guard tunes
 * glibc's heap while pages are drawn.
 */
#include "platform/report/export.h"
#include "platform/db/freedmemory.h"
#include "platform/office/officelibraries.h"
#include "platform/report/render.h"
#include "platform/sys/sharedlibrary.h"
#include "platform/ui/messages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <jpeglib.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace qrep {

namespace {

// Holds the print-dialog hook in a function-local static created on first call, so
// setPrintDialogHook and printDialogHook share one object.
PrintDialogHook &printHookRef()
{
    static PrintDialogHook hook;
    return hook;
}

// Holds the save-file hook the same way, shared by setSaveFileHook and saveFileHook.
SaveFileHook &saveHookRef()
{
    static SaveFileHook hook;
    return hook;
}

// Callers pass a null pointer when they do not want the text, and then nothing is written.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// mgr is the first member, so the jpeg_error_mgr pointer libjpeg keeps in cinfo->err also points
// at the whole JpegError, which lets jpegErrorExit reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, which by default ends the process, with a jump back to the setjmp
// in encodeJpeg. That branch then destroys the compressor and frees the output buffer.
void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
}

// libjpeg is opened at the first picture encoded, not at start.
constexpr char kJpegFile[] = "libjpeg.so.62";

// Each pointer has the exact type of the libjpeg function of the same name, so calls through it
// keep the header's signature.
struct JpegLibrary {
    decltype(&::jpeg_std_error) stdError = nullptr;
    decltype(&::jpeg_CreateCompress) createCompress = nullptr;
    decltype(&::jpeg_mem_dest) memDest = nullptr;
    decltype(&::jpeg_set_defaults) setDefaults = nullptr;
    decltype(&::jpeg_set_quality) setQuality = nullptr;
    decltype(&::jpeg_start_compress) startCompress = nullptr;
    decltype(&::jpeg_write_scanlines) writeScanlines = nullptr;
    decltype(&::jpeg_finish_compress) finishCompress = nullptr;
    decltype(&::jpeg_destroy_compress) destroyCompress = nullptr;
};

// The && chain stops at the first symbol that cannot be found and returns false, so a library
// lacking any one of the nine functions counts as unusable.
bool resolveJpeg(void *library, JpegLibrary &j)
{
    return qsys::resolveFunction(library, "jpeg_std_error", &j.stdError)
           && qsys::resolveFunction(library, "jpeg_CreateCompress", &j.createCompress)
           && qsys::resolveFunction(library, "jpeg_mem_dest", &j.memDest)
           && qsys::resolveFunction(library, "jpeg_set_defaults", &j.setDefaults)
           && qsys::resolveFunction(library, "jpeg_set_quality", &j.setQuality)
           && qsys::resolveFunction(library, "jpeg_start_compress", &j.startCompress)
           && qsys::resolveFunction(library, "jpeg_write_scanlines", &j.writeScanlines)
           && qsys::resolveFunction(library, "jpeg_finish_compress", &j.finishCompress)
           && qsys::resolveFunction(library, "jpeg_destroy_compress", &j.destroyCompress);
}

// The static is initialised once, on the first call, and that result is reused afterwards even
// when it is null. writeJpeg takes a null result as the library missing.
const JpegLibrary *jpegLibrary()
{
    static const JpegLibrary *const loaded = qsys::loadLibrary(kJpegFile, resolveJpeg);
    return loaded;
}

} // namespace

// Moves the hook into the shared slot; an empty function brings back the default dialog.
void setPrintDialogHook(PrintDialogHook hook)
{
    printHookRef() = std::move(hook);
}
// Returns a copy of the installed hook. When none is set, it returns a lambda that opens a modal
// print dialog on the printer and reports whether the dialog was accepted.
PrintDialogHook printDialogHook()
{
    if (printHookRef())
        return printHookRef();
    return [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("列印"));
        return qui::execModal(dialog) == QDialog::Accepted;
    };
}

void warn(const QString &title, const QString &text)
{
    qui::messageBox(text, title, QMessageBox::Warning);
}

// Offers Yes, No and Cancel with Cancel as the default, and returns qui::messageBox's result for
// the chosen button.
int ask(const QString &title, const QString &text)
{
    return qui::messageBox(text, title, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::Cancel);
}

void setSaveFileHook(SaveFileHook hook)
{
    saveHookRef() = std::move(hook);
}
// Returns the installed hook, or else a lambda around the standard save dialog, which yields an
// empty string when the user cancels.
SaveFileHook saveFileHook()
{
    if (saveHookRef())
        return saveHookRef();
    return [](QWidget *parent, const QString &suggested, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("匯出"), suggested, filter);
    };
}

namespace {

// The PDF writer maps each glyph back to the lowest code point that shows
// it, so CJK fonts hand Kangxi radicals (U+2F26 for 子) to copy and search.
// Their unified ideographs are written in place: same length, so no offset
// of the file moves.
void fixToUnicode(const QString &path)
{
    // The whole file is read and closed before editing, so it can be reopened with Truncate for
    // the rewrite.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray data = f.readAll();
    f.close();
    bool changed = false;
    qsizetype at = 0;
    // Only text between a begincmap and its following endcmap is touched; a map without an end
    // stops the scan.
    while ((at = data.indexOf("begincmap", at)) >= 0) {
        const qsizetype end = data.indexOf("endcmap", at);
        if (end < 0)
            break;
        // Every four-hex-digit token in angle brackets inside the map is checked, whichever side
        // of a mapping it sits on. Only codes from 0x2E80 to 0x2FDF are changed.
        for (qsizetype i = at; i + 6 <= end; ++i) {
            if (data[i] != '<' || data[i + 5] != '>')
                continue;
            bool ok = false;
            const uint code = data.mid(i + 1, 4).toUInt(&ok, 16);
            if (!ok || code < 0x2E80 || code > 0x2FDF)
                continue;
            // NFKC maps a radical to its unified ideograph, so U+2F26 becomes U+5B50. Radicals
            // with no single-character result, or that map to themselves, are left as they are.
            const QString unified = QString(QChar(char16_t(code))).normalized(QString::NormalizationForm_KC);
            if (unified.size() != 1 || unified[0].unicode() == code)
                continue;
            // The code is uppercased and zero-padded, so U+4E00 becomes "4E00", exactly as many
            // bytes as the token it replaces.
            const QByteArray hex = QByteArray::number(unified[0].unicode(), 16).toUpper().rightJustified(4, '0');
            data.replace(i + 1, 4, hex);
            changed = true;
        }
        // Resuming at endcmap lets a later begincmap in the same file be found.
        at = end;
    }
    // The file is rewritten only when at least one code changed; if reopening fails, Qt's output
    // stays untouched.
    if (changed && f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

} // namespace

namespace {

// Qt's PDF writer takes a compression buffer of megabytes for every page and
// frees it again. With glibc's sliding thresholds the heap then grows and is
// trimmed once a page, and on a virtual machine the fresh pages cost more
// than the drawing (a 1,000-page report took 1.6 times as long). While pages
// are written freed memory stays in the process; after, what is beyond the
// data layer's own bound (qdb::keepFreedMemory) is handed back.
class KeepFreedMemory {
public:
    // Reads the data layer's setting once; the destructor uses its bound to decide how much freed
    // memory stays in the process.
    KeepFreedMemory() : m_kept(qdb::keepFreedMemory())
    {
#ifdef __GLIBC__
        // Blocks below 32 MiB come from the heap instead of separate mappings, so each page's
        // compression buffer reuses freed heap instead of being mapped and unmapped.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // The trim threshold is at least 256 MiB, or the bound when that is larger, so freeing a
        // page's buffer does not shrink the heap.
        mallopt(M_TRIM_THRESHOLD, int(std::max<std::size_t>(256 << 20, m_kept.bound)));
#endif
    }
    ~KeepFreedMemory()
    {
#ifdef __GLIBC__
        // When the setting is applied, the bound becomes the threshold and that much free memory
        // is kept as padding at the trim. Otherwise all free memory at the top is released.
        if (m_kept.applied) {
            mallopt(M_TRIM_THRESHOLD, int(m_kept.bound));
            malloc_trim(m_kept.bound);
        } else {
            mallopt(M_TRIM_THRESHOLD, 64 << 20); // where glibc's own sliding would leave it
            malloc_trim(0);
        }
#endif
    }
    // Copying is deleted so each guard restores the heap settings exactly once, when its scope
    // ends.
    KeepFreedMemory(const KeepFreedMemory &) = delete;
    KeepFreedMemory &operator=(const KeepFreedMemory &) = delete;

private:
    const qdb::FreedMemorySetting m_kept;
};

} // namespace

// An empty document fails before the writer exists, so no file is created at target.
bool writePdf(const Document &doc, const QString &target, QString *error, TextDrawing drawing)
{
    const QString path = localPath(target);
    if (doc.pages.isEmpty()) {
        setError(error, QStringLiteral("報表沒有任何頁面"));
        return false;
    }
    // Declared before the writer and painter, so it is destroyed after them and trims the heap
    // once their buffers are freed.
    const KeepFreedMemory keep;
    QPdfWriter writer(path);
    // 600 dots per inch with zero margins, so page coordinates start at the paper edge.
    writer.setResolution(600);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Quelt"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size must be set before begin(), which opens that page; later pages get
    // their own size just before newPage.
    writer.setPageSize(QPageSize(doc.pages.first().size, QPageSize::Millimeter));
    QPainter p;
    if (!p.begin(&writer)) {
        setError(error, QStringLiteral("無法寫入檔案: ") + path);
        return false;
    }
    // Dots per millimetre at 600 dpi, about 23.62, so a 210 mm wide page is drawn about 4961 dots
    // wide.
    const double k = 600 / 25.4;
    PagePainter painter(drawing);
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(doc.pages[i].size, QPageSize::Millimeter));
            writer.newPage();
        }
        painter.paint(p, doc.pages[i], k);
    }
    // end() completes and closes the file, and only then is the finished PDF read back by
    // fixToUnicode.
    if (!p.end()) {
        setError(error, QStringLiteral("無法寫入檔案: ") + path);
        return false;
    }
    fixToUnicode(path);
    return true;
}

// Returns an empty array when libjpeg could not be loaded or when it reports an error. Callers
// tell the two cases apart by calling jpegLibrary again.
QByteArray encodeJpeg(const QImage &image, int dpi, int quality)
{
    const JpegLibrary *jpeg = jpegLibrary();
    if (!jpeg)
        return QByteArray();
    // RGB888 gives three bytes per pixel in R, G, B order, matching input_components and JCS_RGB
    // below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    JpegError err;
    // The error manager is set before createCompress, so a failure during creation already jumps
    // back here.
    cinfo.err = jpeg->stdError(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // setjmp returns nonzero only when jpegErrorExit jumps back. buffer is still null if memDest
    // never ran, and freeing null does nothing.
    if (setjmp(err.jump)) {
        jpeg->destroyCompress(&cinfo);
        std::free(buffer);
        return QByteArray();
    }
    jpeg->createCompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    // libjpeg allocates buffer with malloc and sets size as compression proceeds, which is why it
    // is released with std::free.
    jpeg->memDest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg->setDefaults(&cinfo);
    // Quality is clamped to 1..100, and dpi below is clamped to 1..65535, the range of the 16-bit
    // density fields.
    jpeg->setQuality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = UINT16(std::clamp(dpi, 1, 65535));
    cinfo.Y_density = UINT16(std::clamp(dpi, 1, 65535));
    jpeg->startCompress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // constScanLine yields a const pointer; libjpeg only reads rows while compressing, so the
        // const_cast lets the row be passed as JSAMPROW.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg->writeScanlines(&cinfo, &row, 1);
    }
    jpeg->finishCompress(&cinfo);
    jpeg->destroyCompress(&cinfo);
    // The bytes are copied into the QByteArray before the libjpeg buffer is freed.
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Writes the file only when encoding succeeded, and picks the error text by whether the library is
// loaded.
bool writeJpeg(const QImage &image, const QString &target, int dpi, int quality, QString *error)
{
    const QString path = localPath(target);
    const QByteArray data = encodeJpeg(image, dpi, quality);
    if (data.isEmpty()) {
        setError(error, jpegLibrary() ? QStringLiteral("圖片無法轉成 JPEG") : qsys::missingLibraryText(kJpegFile));
        return false;
    }
    QFile f(path);
    // A failed open and a short write both count as failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        setError(error, QStringLiteral("無法寫入檔案: ") + path);
        return false;
    }
    return true;
}

// nameOf receives one-based page numbers. The first page that fails ends the loop with an empty
// list, though files already written stay on disk.
QStringList writeJpegPages(const Document &doc, const std::function<QString(int)> &nameOf, int dpi, int quality,
                           QString *error)
{
    QStringList files;
    if (doc.pages.isEmpty()) {
        setError(error, QStringLiteral("報表沒有任何頁面"));
        return files;
    }
    // The same clamped value goes to pageImage and to the JPEG density, so a requested 2000
    // becomes 1200 for both.
    dpi = std::clamp(dpi, 10, 1200); // as the page pictures are drawn
    for (int i = 0; i < doc.pages.size(); ++i) {
        const QString file = localPath(nameOf(i + 1));
        if (!writeJpeg(pageImage(doc.pages[i], dpi), file, dpi, quality, error))
            return QStringList();
        files.append(file);
    }
    return files;
}

QStringList writeJpegPages(const Document &doc, const QString &target, int dpi, int quality, QString *error)
{
    const QString path = localPath(target);
    const QFileInfo info(path);
    // "out/r.jpeg" gives stem "out/r" and suffix "jpeg", so page 2 is written to "out/r.2.jpeg". A
    // name without a suffix, such as "out/r", gives "out/r.1.jpg" for page 1.
    const QString stem = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    return writeJpegPages(
        doc, [&](int page) -> QString { return stem + u'.' + QString::number(page) + u'.' + suffix; }, dpi, quality,
        error);
}

// ---------------------------------------------------------------- RTF

namespace {

QByteArray rtfText(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(u);
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // \uN takes a signed 16-bit number; '?' is the fallback for old readers.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// A twip is 1/1440 inch, so 25.4 mm gives 1440 and 210 mm gives 11906 after rounding.
int twips(double mm)
{
    return int(std::lround(mm / 25.4 * 1440));
}

// A null image or a failed encoding returns empty, leaving the cell without a picture. picw and
// pich carry the pixel size, picwgoal and pichgoal the size on paper in twips, and the JPEG
// follows as hex in lines of 128 characters.
QByteArray rtfPicture(const QImage &image, double widthMm, double heightMm)
{
    if (image.isNull())
        return QByteArray();
    const QByteArray jpeg = encodeJpeg(image, 150, 90);
    if (jpeg.isEmpty())
        return QByteArray();
    QByteArray out = "{\\pict\\jpegblip\\picw" + QByteArray::number(image.width()) + "\\pich"
                     + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips(widthMm))
                     + "\\pichgoal" + QByteArray::number(twips(heightMm)) + "\n";
    const QByteArray hex = jpeg.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += "}";
    return out;
}

/// A picture of an item that RTF cannot draw itself (barcode, chart).
QImage itemImage(const RenderItem &it, double dpi)
{
    // Builds a one-band page exactly the item's size with the item moved to its corner, so
    // pageImage renders only that item.
    RenderPage page;
    page.size = it.rect.size();
    RenderBand band;
    RenderItem copy = it;
    copy.rect.moveTopLeft(QPointF(0, 0));
    band.items.append(copy);
    page.bands.append(band);
    return pageImage(page, dpi);
}

} // namespace

// Paper size and zero margins come from the first page only, so later pages of another size are
// laid out at that size.
bool writeRtf(const Document &doc, const QString &target, QString *error)
{
    const QString path = localPath(target);
    if (doc.pages.isEmpty()) {
        setError(error, QStringLiteral("報表沒有任何頁面"));
        return false;
    }
    QByteArray out;
    const QSizeF size = doc.pages.first().size;
    out += "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1\n";
    out += "{\\fonttbl{\\f0\\fswiss\\fcharset136 Noto Sans CJK TC;}{\\f1\\fswiss DejaVu Sans;}}\n";
    out += "{\\colortbl;\\red0\\green0\\blue0;}\n";
    out += "\\paperw" + QByteArray::number(twips(size.width())) + "\\paperh" + QByteArray::number(twips(size.height()))
           + "\\margl0\\margr0\\margt0\\margb0\n";
    for (int pi = 0; pi < doc.pages.size(); ++pi) {
        const RenderPage &page = doc.pages[pi];
        if (pi > 0)
            out += "\\pard\\plain\\fs2\\page\\par\n"; // a closed paragraph, tiny so it takes no room
        // lastBottom restarts at 0 on each page, so no spacer goes before a page's first line.
        double lastBottom = 0;
        for (const RenderBand &band : page.bands) {
            // A band becomes table rows: its items grouped into lines by their top.
            QList<RenderItem> items = band.items;
            // Items whose tops differ by at most 0.5 mm are ordered left to right; otherwise the
            // higher top comes first.
            std::stable_sort(items.begin(), items.end(), [](const RenderItem &a, const RenderItem &b) {
                return a.rect.top() < b.rect.top() - 0.5
                       || (std::abs(a.rect.top() - b.rect.top()) <= 0.5 && a.rect.left() < b.rect.left());
            });
            QList<QList<RenderItem>> lines;
            for (const RenderItem &it : items) {
                // Lines and rectangles are dropped; only their items' frames survive, as cell
                // borders.
                if (it.type == ObjectType::Line || it.type == ObjectType::Rect)
                    continue;
                // An item joins the current line when its top is within 0.5 mm of that line's
                // first item; otherwise it starts a new line.
                if (!lines.isEmpty() && std::abs(lines.last().first().rect.top() - it.rect.top()) <= 0.5)
                    lines.last().append(it);
                else
                    lines.append({it});
            }
            for (QList<RenderItem> &line : lines) {
                // Sorting by left alone orders items whose tops differed slightly and so were not
                // sorted by left before.
                std::sort(line.begin(), line.end(),
                          [](const RenderItem &a, const RenderItem &b) { return a.rect.left() < b.rect.left(); });
                double top = line.first().rect.top();
                double height = 0;
                for (const RenderItem &it : line)
                    height = std::max(height, it.rect.height());
                // A gap of more than 1 mm below the previous line becomes an empty paragraph with
                // an exact line height of that gap, so a 5 mm gap writes \sl-283.
                if (top - lastBottom > 1 && lastBottom > 0) {
                    out += "\\pard\\plain\\sl-" + QByteArray::number(twips(top - lastBottom)) + "\\slmult0\\par\n";
                }
                lastBottom = top + height;
                // The row is as tall as the line's tallest item.
                out += "\\trowd\\trgaph0\\trleft0\\trrh" + QByteArray::number(twips(height)) + "\n";
                // Cells: a gap before an item becomes an empty cell.
                QByteArray cells, defs;
                double x = 0;
                for (const RenderItem &it : line) {
                    // An item overlapping the previous cell starts where that cell ended, so cell
                    // boundaries never go backwards.
                    const double left = std::max(x, it.rect.left());
                    // A gap of more than 0.5 mm becomes an empty cell. For example, an item at 20
                    // mm after x = 0 first adds an empty cell ending at 1134 twips.
                    if (left > x + 0.5) {
                        defs += "\\cellx" + QByteArray::number(twips(left));
                        cells += "\\pard\\intbl\\cell\n";
                    }
                    // Each cell is at least 1 mm wide, so every boundary is beyond the one before.
                    const double right = std::max(left + 1, it.rect.right());
                    QByteArray border;
                    // Each framed side becomes a single 10-twip border on that side of the cell.
                    if (it.frame & FrameLeft)
                        border += "\\clbrdrl\\brdrs\\brdrw10";
                    if (it.frame & FrameTop)
                        border += "\\clbrdrt\\brdrs\\brdrw10";
                    if (it.frame & FrameRight)
                        border += "\\clbrdrr\\brdrs\\brdrw10";
                    if (it.frame & FrameBottom)
                        border += "\\clbrdrb\\brdrs\\brdrw10";
                    defs += border + "\\cellx" + QByteArray::number(twips(right));
                    x = right;
                    QByteArray content;
                    // hAlign 1 centres, 2 aligns right, and any other value aligns left.
                    const QByteArray align = it.hAlign == 1 ? "\\qc" : (it.hAlign == 2 ? "\\qr" : "\\ql");
                    switch (it.type) {
                    case ObjectType::Text:
                        // \fs takes half-points, so a 10.5 pt font writes \fs21.
                        content = "\\pard\\intbl" + align + "\\plain\\f0\\fs"
                                  + QByteArray::number(int(std::lround(it.font.size * 2))) + (it.font.bold ? "\\b" : "")
                                  + (it.font.italic ? "\\i" : "") + " " + rtfText(it.text);
                        break;
                    case ObjectType::Picture:
                        content =
                            "\\pard\\intbl" + align + " " + rtfPicture(it.image, it.rect.width(), it.rect.height());
                        break;
                    case ObjectType::Barcode:
                    // Barcodes and charts are rendered to a 200 dpi image and embedded like
                    // pictures.
                    case ObjectType::Chart:
                        content = "\\pard\\intbl" + align + " "
                                  + rtfPicture(itemImage(it, 200), it.rect.width(), it.rect.height());
                        break;
                    // Other types still close a cell, so the row has as many cells as \cellx
                    // definitions.
                    default:
                        break;
                    }
                    cells += content + "\\cell\n";
                }
                // All cell definitions come before the cell contents, as an RTF row requires.
                out += defs + "\n" + cells + "\\row\n";
            }
        }
    }
    out += "\\pard\\par}\n";
    QFile f(path);
    // A failed open and a short write both count as failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        setError(error, QStringLiteral("無法寫入檔案: ") + path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- spreadsheet

bool writeXlsx(const Document &doc, const QString &target, QString *error)
{
    // Writes a single worksheet in which each kept band becomes one row and each text or barcode
    // item one cell, left to right.
    const QString path = localPath(target);
    const qoffice::detail::XlsxLibrary *lib = qoffice::detail::XlsxLibrary::get();
    if (!lib) {
        setError(error, qoffice::detail::XlsxLibrary::missingText());
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = lib->workbookNew(file.constData());
    if (!wb) {
        setError(error, QStringLiteral("無法寫入檔案: ") + path);
        return false;
    }
    lxw_worksheet *ws = lib->addWorksheet(wb, nullptr);
    QHash<QString, lxw_format *> formats;
    // Creates one format per pattern and reuses it for repeated patterns; an empty pattern returns
    // null, the default format.
    auto numberFormat = [&](const QString &pattern) -> lxw_format * {
        if (pattern.isEmpty())
            return nullptr;
        auto it = formats.constFind(pattern);
        if (it != formats.constEnd())
            return *it;
        lxw_format *f = lib->addFormat(wb);
        lib->setNumFormat(f, pattern.toUtf8().constData());
        formats.insert(pattern, f);
        return f;
    };
    // One shared bold format, used only for string cells in the column-header row.
    lxw_format *bold = lib->addFormat(wb);
    lib->setBold(bold);
    lxw_row_t row = 0;
    bool headerDone = false;
    QList<double> widths;
    for (const RenderPage &page : doc.pages) {
        for (const RenderBand &band : page.bands) {
            // Page headers, page footers and report titles are skipped, and only the first
            // column-header band is written, so later pages do not repeat headings.
            switch (band.type) {
            case BandType::PageHeader:
            case BandType::PageFooter:
            case BandType::ReportTitle:
                continue;
            case BandType::ColumnHeader:
                if (headerDone)
                    continue;
                headerDone = true;
                break;
            default:
                break;
            }
            QList<RenderItem> items;
            for (const RenderItem &it : band.items)
                if (it.type == ObjectType::Text || it.type == ObjectType::Barcode)
                    items.append(it);
            if (items.isEmpty())
                continue;
            // Sorted by left, and by top for items whose lefts are within 0.5 mm, so items stacked
            // in one column become consecutive cells in top-to-bottom order.
            std::sort(items.begin(), items.end(), [](const RenderItem &a, const RenderItem &b) {
                return a.rect.left() < b.rect.left() - 0.5
                       || (std::abs(a.rect.left() - b.rect.left()) <= 0.5 && a.rect.top() < b.rect.top());
            });
            lxw_col_t col = 0;
            const bool heading = band.type == BandType::ColumnHeader;
            for (const RenderItem &it : items) {
                // A valid value is written as a number with its format pattern; otherwise the
                // displayed text is written as a string.
                if (it.value.isValid()) {
                    lib->writeNumber(ws, row, col, it.value.toDouble(), numberFormat(it.format));
                } else {
                    lib->writeString(ws, row, col, it.text.toUtf8().constData(), heading ? bold : nullptr);
                }
                // New columns start at width 8. Each item widens its column to its width in mm
                // divided by 2.2, capped at 60, so a 110 mm item gives 50.
                while (widths.size() <= int(col))
                    widths.append(8);
                widths[col] = std::max(widths[col], std::min(60.0, it.rect.width() / 2.2));
                ++col;
            }
            // The row advances once per written band, however many items the band has.
            ++row;
        }
    }
    // Widths are applied after all rows, once each column's widest item is known.
    for (int c = 0; c < widths.size(); ++c)
        lib->setColumn(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    // close() writes the workbook to disk, and its result is the check that the file was written.
    const lxw_error rc = lib->close(wb);
    if (rc != LXW_NO_ERROR) {
        setError(error, QStringLiteral("無法寫入檔案: ") + path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- printing

bool printDocument(const Document &doc, QPrinter &printer, QString *error)
{
    // An empty document fails before the painter is started, so nothing reaches the printer.
    if (doc.pages.isEmpty()) {
        setError(error, QStringLiteral("報表沒有任何頁面"));
        return false;
    }
    // The default is the whole document. A page range with fromPage above 0 narrows it, and toPage
    // 0 means the last page, so with 10 pages, 3 to 0 prints pages 3 to 10.
    int from = 1, to = doc.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(doc.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    }
    // A printer that cannot make copies itself is sent the pages again:
    // whole sets when collating, else each page its number of times.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    // With pages 1 to 3 and 2 copies the list is 1,2,3,1,2,3, and without collation sorting makes
    // it 1,1,2,2,3,3. A printer that makes copies itself gets each page once.
    QList<int> order;
    for (int c = 0; c < copies; ++c)
        for (int i = from; i <= to; ++i)
            order.append(i);
    if (!printer.collateCopies())
        std::sort(order.begin(), order.end());
    // The guard spans the painting, like in writePdf, and is destroyed after the painter it was
    // declared before.
    const KeepFreedMemory keep;
    QPainter p;
    if (!p.begin(&printer)) {
        setError(error, QStringLiteral("無法開始列印"));
        return false;
    }
    // Constructed without a TextDrawing, unlike the painter in writePdf.
    PagePainter painter;
    for (int n = 0; n < order.size(); ++n) {
        if (n > 0)
            printer.newPage();
        const RenderPage &page = doc.pages[order[n] - 1];
        // Fit the page to the paper the user chose.
        const QRectF paper = printer.pageRect(QPrinter::DevicePixel);
        // The smaller scale keeps the whole page on the paper. A 210 × 297 mm page on 4800 × 7000
        // pixels gives min(22.86, 23.57), so 22.86 pixels per mm.
        const double k = std::min(paper.width() / page.size.width(), paper.height() / page.size.height());
        painter.paint(p, page, k);
    }
    // end() flushes the job; its failure is reported after all pages were sent.
    if (!p.end()) {
        setError(error, QStringLiteral("列印失敗"));
        return false;
    }
    // Only applies when the printer writes a named PDF file rather than to a device.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        fixToUnicode(printer.outputFileName()); // printed to a file: searchable as the exports
    return true;
}

} // namespace qrep
