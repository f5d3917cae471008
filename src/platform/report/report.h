#pragma once

#include "platform/report/datasource.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace qdb {
class Dataset;
}

namespace qrep {

/// A report: a layout, the data sources it reads by name and the variables
/// the printing window answers. prepare() builds the pages; the outputs
/// (preview, print, PDF, JPEG, RTF, spreadsheet) prepare it when needed.
///
///     qrep::Report rep;
///     rep.loadLayout(appPath + "/rep/stock1.frf");
///     rep.addDataset("frDBDataSet1", &stockQuery);
///     rep.setVariableHandler([this](const QString &name) { return reportValue(name); });
///     rep.showPreview(this);
class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    /// Reads a layout file (any file name). On failure the report keeps the
    /// layout it had and lastError() says why; a file that is not there
    /// still becomes the one design() opens and saves.
    bool loadLayout(const QString &path);
    void setLayout(const Layout &layout);
    const Layout &layout() const;
    Layout &layout();
    QString layoutPath() const;
    /// The file name (without suffix) the preview offers for an export; the
    /// layout's name when none is set.
    void setExportName(const QString &name);
    QString exportName() const;

    /// Data sources by the names the layout uses (case-insensitive).
    void addSource(const QString &name, std::shared_ptr<DataSource> source);
    /// A dataset of the data layer; read at its rows as they stand when the
    /// report runs; its position is restored afterwards.
    void addDataset(const QString &name, qdb::Dataset *dataset);
    void removeSource(const QString &name);
    void clearSources();

    /// Variables the layout names that are neither built in nor fields.
    void setVariableHandler(std::function<QVariant(const QString &name)> handler);
    void setVariable(const QString &name, const QVariant &value);

    /// Builds the pages. False with lastError() when the layout cannot be read.
    bool prepare();
    const Document &document() const;
    int pageCount() const;
    QString lastError() const;

    // Outputs; each prepares the report anew, so it prints the data as it
    // stands now (the preview's own buttons write the pages it shows).
    bool exportPdf(const QString &path);
    /// One JPEG per page: "x.jpg" gives "x.1.jpg", "x.2.jpg", ...; returns the
    /// files written (empty with lastError() on failure).
    QStringList exportJpeg(const QString &path, int dpi = 300, int quality = 90);
    /// One JPEG per page under the names `nameOf(page)` gives (page from 1).
    QStringList exportJpeg(const std::function<QString(int page)> &nameOf, int dpi = 300, int quality = 90);
    bool exportRtf(const QString &path);
    bool exportXlsx(const QString &path);
    /// Print dialog (replaceable by tests, see setPrintDialogHook) then print.
    bool print(QWidget *parent = nullptr);
    bool printTo(QPrinter &printer);
    /// The modal preview window.
    void showPreview(QWidget *parent = nullptr);
    /// The designer on the layout file last asked for (a missing one starts
    /// from the layout held), listing this report's sources and previewing
    /// with its data; the saved layout is read back afterwards.
    void design(QWidget *parent = nullptr);

    struct Private; // the engine's side (report_p.h)

private:
    std::unique_ptr<Private> d;
};

/// Opens the layout designer modally on a layout file; a missing file starts
/// an empty layout that is saved under that name.
void openDesigner(const QString &layoutPath, QWidget *parent = nullptr);

} // namespace qrep
