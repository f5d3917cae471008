/*
 * Holds a report's layout, its named data sources, its variables and the last built document in
 * one Private record. prepare() clears the last error and hands that record to runReport, which
 * fills the document. Each export and print method prepares first, then passes the document to a
 * writer that reports failure through lastError. design() runs the designer on the layout file:
 * previews use the designer's layout for a moment, and the file is read back afterwards.
 */
#include "platform/report/export.h"
#include "platform/report/designer.h"
#include "platform/ui/messages.h"
#include "platform/report/report_p.h"

#include <QFileInfo>
#include <QPrinter>

namespace qrep {

Report::Report() : d(std::make_unique<Private>()) {}
Report::~Report() = default;

bool Report::loadLayout(const QString &file)
{
    const QString path = localPath(file);
    QString error;
    if (!d->layout.load(path, &error)) {
        d->lastError = error;
        // The designer opened next starts from the layout held, under this name.
        if (!QFileInfo::exists(path))
            d->layoutPath = path;
        return false;
    }
    d->layoutPath = path;
    return true;
}

void Report::setLayout(const Layout &layout)
{
    d->layout = layout;
}

const Layout &Report::layout() const
{
    return d->layout;
}
Layout &Report::layout()
{
    return d->layout;
}
QString Report::layoutPath() const
{
    return d->layoutPath;
}

void Report::setExportName(const QString &name)
{
    d->exportName = name;
}

QString Report::exportName() const
{
    if (!d->exportName.isEmpty())
        return d->exportName;
    // For example, with no export name set and an unnamed layout, this gives "report".
    return d->layout.name.isEmpty() ? QStringLiteral("report") : d->layout.name;
}

void Report::addSource(const QString &name, std::shared_ptr<DataSource> source)
{
    // Removing first lets a name given again in any case replace the entry rather than add a
    // second one. For example, adding "Data" and then "DATA" leaves one entry, appended at the
    // end.
    removeSource(name);
    d->sources.append({name, std::move(source)});
}

void Report::removeSource(const QString &name)
{
    d->sources.removeIf([&](const NamedSource &s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void Report::clearSources()
{
    d->sources.clear();
}

void Report::setVariableHandler(std::function<QVariant(const QString &)> handler)
{
    d->variableHandler = std::move(handler);
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    // Keys are stored in lower case, so "Total" and "TOTAL" set the same variable.
    d->variables.insert(name.toLower(), value);
}

bool Report::prepare()
{
    // Cleared so that a message from an earlier failed run does not outlast a successful one.
    d->lastError.clear();
    return runReport(*d);
}

const Document &Report::document() const
{
    return d->document;
}
int Report::pageCount() const
{
    return d->document.pageCount();
}
QString Report::lastError() const
{
    return d->lastError;
}

bool Report::exportPdf(const QString &path)
{
    if (!prepare())
        return false;
    return writePdf(d->document, path, &d->lastError);
}

QStringList Report::exportJpeg(const QString &path, int dpi, int quality)
{
    if (!prepare())
        return {};
    return writeJpegPages(d->document, path, dpi, quality, &d->lastError);
}

QStringList Report::exportJpeg(const std::function<QString(int)> &nameOf, int dpi, int quality)
{
    if (!prepare())
        return {};
    return writeJpegPages(d->document, nameOf, dpi, quality, &d->lastError);
}

bool Report::exportRtf(const QString &path)
{
    if (!prepare())
        return false;
    return writeRtf(d->document, path, &d->lastError);
}

bool Report::exportXlsx(const QString &path)
{
    if (!prepare())
        return false;
    return writeXlsx(d->document, path, &d->lastError);
}

bool Report::printTo(QPrinter &printer)
{
    if (!prepare())
        return false;
    return printDocument(d->document, printer, &d->lastError);
}

void Report::design(QWidget *parent)
{
    // Without a layout path from loadLayout, the designer is never opened.
    if (d->layoutPath.isEmpty())
        return;
    DesignerWindow window(parent);
    if (!window.openLayout(d->layoutPath, d->layout))
        return;
    // Each source with its field names, in the order the sources were added.
    QList<QPair<QString, QStringList>> fields;
    for (const NamedSource &s : d->sources)
        fields.append({s.name, s.source->fieldNames()});
    window.setDataFields(fields);
    // The designer previews with this report's data and variables.
    window.previewHandler = [this, &window](const Layout &layout) {
        // The designer's unsaved layout is swapped in only for this build. The report's own layout
        // is restored afterwards, but the document stays as built from the designer's layout.
        const Layout kept = d->layout;
        d->layout = layout;
        if (prepare())
            showPreview(&window);
        else
            warn(QStringLiteral("預覽列印"), lastError());
        d->layout = kept;
    };
    qui::execModal(window);
    // What the designer saved is what prints next.
    loadLayout(d->layoutPath);
}

bool Report::print(QWidget *parent)
{
    if (!prepare())
        return false;
    // With no pages, print returns false before any dialog is shown.
    if (d->document.pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // The range covers every page. The paper size comes from the first page's size in millimetres.
    printer.setFromTo(1, pageCount());
    printer.setPageSize(QPageSize(d->document.pages.first().size, QPageSize::Millimeter));
    // The hook returning false, for example on cancel, ends printing with false.
    if (!printDialogHook()(printer, parent))
        return false;
    // printTo prepares again, so the pages are built a second time from the data as it stands now.
    return printTo(printer);
}

} // namespace qrep
