/*
 * Turns a symbology name and text into bars and labels scaled to the unit square, with zint loaded
 * on first use. symbologyOf maps the name to a zint constant, zint() loads the library once, and
 * makeBarcode encodes the text and copies zint's vector output. Every failure comes back as a
 * BarcodeData with its error set, never as null.
 */
#include "platform/report/report_p.h"

#include <zint.h>

#include <memory>

#include "platform/sys/sharedlibrary.h"

namespace qrep {

namespace {

int symbologyOf(const QString &name)
{
    // Case, hyphens, spaces and underscores are ignored, so "ean-13" and "Code 128" both match. An
    // empty name means Code 39, and any other name gives -1.
    QString n = name.toUpper();
    n.remove(u'-');
    n.remove(u' ');
    n.remove(u'_');
    if (n == QLatin1String("EAN13") || n == QLatin1String("EAN"))
        return BARCODE_EANX;
    if (n == QLatin1String("CODE39") || n.isEmpty())
        return BARCODE_CODE39;
    if (n == QLatin1String("CODE93"))
        return BARCODE_CODE93;
    if (n == QLatin1String("CODE128"))
        return BARCODE_CODE128;
    return -1;
}

// zint is opened at the first barcode drawn, not at start.
constexpr char kZintFile[] = "libzint.so.2.11";

struct ZintLibrary {
    decltype(&::ZBarcode_Create) create = nullptr;
    decltype(&::ZBarcode_Delete) remove = nullptr;
    decltype(&::ZBarcode_Encode_and_Buffer_Vector) encode = nullptr;
};

bool resolveZint(void *library, ZintLibrary &z)
{
    return qsys::resolveFunction(library, "ZBarcode_Create", &z.create)
           && qsys::resolveFunction(library, "ZBarcode_Delete", &z.remove)
           && qsys::resolveFunction(library, "ZBarcode_Encode_and_Buffer_Vector", &z.encode);
}

const ZintLibrary *zint()
{
    // The function-local static is initialised once and is thread-safe; whatever the first call
    // returned, a failed load included, is kept.
    static const ZintLibrary *const loaded = qsys::loadLibrary(kZintFile, resolveZint);
    return loaded;
}

} // namespace

std::shared_ptr<const BarcodeData> makeBarcode(const QString &symbology, const QString &data, bool showText)
{
    auto out = std::make_shared<BarcodeData>();
    out->data = data;
    const int sym = symbologyOf(symbology);
    if (sym < 0) {
        out->error = QStringLiteral("不支援的條碼種類: ") + symbology;
        return out;
    }
    const ZintLibrary *library = zint();
    if (!library) {
        out->error = qsys::missingLibraryText(kZintFile);
        return out;
    }
    // The deleter frees the symbol on every return below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(library->create(), library->remove);
    if (!symbol) {
        out->error = QStringLiteral("條碼無法產生");
        return out;
    }
    symbol->symbology = sym;
    symbol->show_hrt = showText ? 1 : 0;
    symbol->input_mode = UNICODE_MODE;
    // The symbology's quiet zone lies inside the object, so bars never
    // touch the label's edge or the text beside them.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray utf8 = data.toUtf8();
    const int rc =
        library->encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still draw; a missing vector is treated as a
    // failure too.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out->error =
            QStringLiteral("條碼資料不正確: ") + data + QStringLiteral(" (") + QString::fromUtf8(symbol->errtxt) + u')';
        return out;
    }
    const zint_vector *v = symbol->vector;
    // A zero size is treated as 1 to avoid division by zero. With width 100 and height 50, aspect
    // is 2 and a bar at x 10, width 2 maps to 0.1 and 0.02.
    const double w = v->width > 0 ? v->width : 1;
    const double h = v->height > 0 ? v->height : 1;
    out->aspect = w / h;
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7) // foreground or black
            out->bars.append(QRectF(r->x / w, r->y / h, r->width / w, r->height / h));
    for (const zint_vector_string *s = v->strings; s; s = s->next)
        out->labels.append({QPointF(s->x / w, s->y / h), s->fsize / h,
                            QString::fromUtf8(reinterpret_cast<const char *>(s->text)), s->halign});
    return out;
}

} // namespace qrep
