#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qrep {

/// Kinds of band, in the order a page is built from them.
enum class BandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    GroupHeader,
    GroupFooter,
    DataHeader,   // once before the rows of a data band (repeated on new pages when asked)
    DataFooter,   // once after them
    MasterData,   // level 1
    DetailData,   // level 2, runs once per master row
    SubdetailData // level 3, runs once per detail row
};

enum class ObjectType { Text, Line, Rect, Picture, Barcode, Chart };

/// Frame sides of a text or picture object.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontSpec {
    QString family;   // first choice; the report's fallbacks follow it
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

/// One object on a band. Geometry is in millimetres relative to the band.
struct ReportObject {
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF rect;
    /// Text: literal text with [expression] parts. Picture: an expression giving
    /// a file path, picture bytes or an image. Barcode: the expression encoded.
    /// Chart: unused.
    QString text;
    QString format;  // display format of numbers and dates; "[name]" reads it from a variable
    QString printIf; // expression; the object prints only when true
    FontSpec font;
    int hAlign = 0; // 0 left, 1 centre, 2 right
    int vAlign = 0; // 0 top, 1 centre, 2 bottom
    bool wordWrap = false;
    bool stretch = false;   // grows the band to fit its wrapped text
    bool hideZeros = false; // a text of one expression that is 0 prints nothing
    int frame = FrameNone;
    double frameWidth = 0.2; // mm
    QColor color = Qt::black;
    QColor fill; // invalid = transparent
    // Picture
    QString file; // a fixed picture (relative to the layout's folder)
    bool keepAspect = true;
    // Barcode: "EAN13", "Code39", "Code93", "Code128"
    QString symbology;
    bool showText = true;
    // Chart: "bar", "line" or "pie" over every row of a data source
    QString chartType;
    QString chartSource;
    QString chartCategory; // expression
    QString chartValues;   // expressions separated by ";"
    QString chartTitles;   // series titles separated by ";"
    QString chartTitle;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10;   // mm
    QString dataset;      // data bands: the source they run over
    QString link;         // data bands: "detailField=masterField;..." (empty: all rows)
    QString condition;    // group header: the expression that forms the groups
    QString printIf;      // expression; the band prints only when true
    int level = 1;        // group, data header and data footer bands: the data level they wrap
    bool newPage = false; // start a new page before the band (not on an empty page)
    bool newPageAfter = false;
    bool resetPageNumbers = false; // group header or data band: Page#/TotalPages# count per group or row
    bool repeatOnNewPage = false;  // group and data headers: printed again on each new page
    bool printOnFirstPage = true;  // page header
    bool stretch = false;          // grows with its stretching objects
    int columns = 1;               // data bands: cards side by side
    double columnWidth = 0;        // mm; 0 = page width / columns
    QList<ReportObject> objects;

    int dataLevel() const; // 1-3 for data bands, `level` for the others
    bool isData() const;
};

struct PageSetup {
    double width = 210; // mm
    double height = 297;
    double left = 10, top = 10, right = 10, bottom = 10;
    bool operator==(const PageSetup &) const = default;
};

/// A report layout: page set-up and bands in order. Stored as readable XML.
struct Layout {
    QString name;
    PageSetup page;
    bool doublePass = false; // always run twice (the engine does so by itself where it must)
    QList<Band> bands;
    QString baseDir; // folder of the file it came from, for relative pictures

    /// Reads a layout; false with a message in `error` (the layout is left unchanged).
    bool load(const QString &path, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;
    bool fromXml(const QByteArray &xml, QString *error = nullptr);
    QByteArray toXml() const;

    Band *findBand(const QString &name);
    ReportObject *findObject(const QString &name, Band **band = nullptr);
};

QString bandTypeName(BandType type);
bool bandTypeFromName(const QString &name, BandType *type);
QString objectTypeName(ObjectType type);
bool objectTypeFromName(const QString &name, ObjectType *type);

/// A path as the windows write it (".\rep\stock1.frf", "temp\單據.rtf") with
/// the separators of this system.
QString localPath(const QString &path);

/// The letterhead the company settings print when no layout file is found:
/// one 60 x 10 mm page with the company title, address and telephone lines.
Layout letterheadLayout();

} // namespace qrep
