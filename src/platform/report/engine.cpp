/*
 * Turns a report layout into a prepared Document of pages, bands and items placed in millimetres.
 * Engine first compiles each band's expressions and text templates. It then sorts the body bands
 * into a tree of DataNodes: headers and group headers, a data band, deeper detail levels, then
 * footers. It walks that tree row by row, breaking pages, repeating headers, laying out cards side
 * by side and numbering page runs. It also answers the expression evaluator as its Resolver: field
 * references read the current row of a SourceState, and aggregates are summed per feeding data
 * band and reset when their scope starts. runReport runs one pass, and a second Engine when totals
 * are printed ahead of their rows or a page total is computed with; otherwise page totals stay as
 * marks in the text and are filled in after the last page.
 */
#include "platform/report/expression.h"
#include "platform/report/report_p.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTime>

#include <cmath>
#include <limits>

namespace qrep {

namespace {

// kMarkStart and kMarkEnd enclose a page-run number inside an item's text while the page count is
// still unknown; run() later swaps each enclosed number for the page count of that run, with "-1"
// standing for the whole document.
const QChar kMarkStart(0xE000);
const QChar kMarkEnd(0xE001);

// An object with its expressions parsed once per Engine; obj points into d.layout.bands, which
// outlives the Engine.
struct CompiledObject {
    const ReportObject *obj = nullptr;
    TextTemplate text;
    std::unique_ptr<ExprNode> printIf;
    std::unique_ptr<ExprNode> format; // a display format given as "[expression]"
    std::unique_ptr<ExprNode> category;
    // One parsed expression per non-empty ";"-separated entry of chartValues, giving one chart
    // series each, in that order.
    std::vector<std::unique_ptr<ExprNode>> values;
};

// A band with its expressions parsed; for a group header, condition is the key whose change starts
// a new group, and buildTree rejects a group header without one.
struct CompiledBand {
    const Band *band = nullptr;
    std::vector<CompiledObject> objects;
    std::unique_ptr<ExprNode> printIf;
    std::unique_ptr<ExprNode> condition;
    QList<QPair<QString, QString>> link; // detail field, master field
};

// One data band with the bands that frame it; each node in details is a deeper level, run once for
// every row of this band with this band's source as its master.
struct DataNode {
    CompiledBand *data = nullptr;
    std::vector<CompiledBand *> groupHeaders; // outer to inner
    std::vector<CompiledBand *> groupFooters; // same index as the header (may be null)
    CompiledBand *header = nullptr;
    CompiledBand *footer = nullptr;
    std::vector<DataNode> details;
};

// The reading position of one named source. SourceState pointers are kept in m_active and in
// expression-node caches, so m_sources is filled only in compile() and never grows afterwards.
struct SourceState {
    QString name;
    DataSource *source = nullptr;
    int row = 0;
    bool walking = false; // a band runs over it; otherwise it is read where it stands
    int at() const { return walking ? row : source->currentRow(); }
};

// min and max mean something only once count is above zero; aggregate() answers 0 for MIN, MAX and
// AVG before that.
struct AggValue {
    double sum = 0, min = 0, max = 0;
    qint64 count = 0;
};

// One per distinct aggregate node found in a band; its index is the same in m_aggs, m_history and
// the first pass's history.
struct Aggregate {
    const ExprNode *node = nullptr;
    const CompiledBand *feeder = nullptr; // the data band whose rows it counts
    const void *resetOn = nullptr;        // a band whose start resets it; &kPageReset; null: never
    bool lookAhead = false;               // printed before the rows it counts (headers, title)
    // -1 means the scope has never started, so resetAggregates records nothing for it; instance n
    // ends up at m_history[i][n].
    int instance = -1;                    // how many times its scope has started
    AggValue v;
};

/// Final values of every aggregate per scope instance, from a first pass.
using AggHistory = std::vector<std::vector<AggValue>>;

// kPageReset is the address of a private int, so it can never equal a band's address; it serves as
// the resetOn key of page-scoped aggregates.
const int kPageResetTag = 0;
const void *const kPageReset = &kPageResetTag;

/// A measuring device of 10 dots per millimetre for stretching texts.
const QImage &measureDevice()
{
    // Built once, on first use; only its resolution matters to QFontMetricsF, not its 4×4 size.
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(10000);
        i.setDotsPerMeterY(10000);
        return i;
    }();
    return img;
}

// Use one Engine per pass: compile(), then run() once. m_runId tags the caches that reference()
// writes on expression nodes, so a cache left by another Engine is never read.
class Engine final : public Resolver {
public:
    Engine(Report::Private &d, qint64 runId) : d(d), m_runId(runId) {}

    bool compile(QString *error);
    void run(const QHash<int, int> *knownTotals, const AggHistory *history = nullptr);
    AggHistory history() const { return m_history; }
    /// Totals printed ahead of their rows, or page totals that a condition or
    /// a calculation reads, are known only after a first pass.
    bool needsSecondPass() const { return m_needsSecondPass; }
    Document takeDocument() { return std::move(m_doc); }
    QHash<int, int> runTotals() const { return m_runCounts; }

    // Resolver callbacks used by evaluate() for names and for aggregate functions.
    QVariant reference(const ExprNode &node) override;
    QVariant aggregate(const ExprNode &node) override;

private:
    bool compileBand(const Band &b, CompiledBand &cb, QString *error);
    bool buildTree(QString *error);
    void collectAggregates();
    void checkPageTotals();
    const CompiledBand *aggregateFeeder(const CompiledBand &cb, const ExprNode &n) const;
    const void *aggregateReset(const CompiledBand &cb) const;

    SourceState *findSource(const QString &name);
    void runNode(DataNode &node, SourceState *master);
    bool emitBand(CompiledBand *cb, const std::function<void()> &placed = {});
    double bandHeight(CompiledBand &cb);
    void renderObjects(CompiledBand &cb, RenderBand &out, double x, double y);
    void startPage();
    void finishPage();
    void newPage();
    void startPageRun();
    void resetAggregates(const void *key);
    void accumulate(const CompiledBand *feeder);
    QString evalText(const TextTemplate &t, const QString &format, QVariant *single);
    bool test(const std::unique_ptr<ExprNode> &e);
    QString formatOf(const CompiledObject &co);
    QImage loadPicture(const QVariant &v);

    Report::Private &d;
    qint64 m_runId;
    // Owns the compiled bands in layout order; the CompiledBand pointers in the tree, in m_repeat
    // and in the aggregates all point into these and stay valid because each sits in its own
    // unique_ptr.
    std::vector<std::unique_ptr<CompiledBand>> m_bands;
    CompiledBand *m_title = nullptr, *m_summary = nullptr, *m_pageHeader = nullptr, *m_pageFooter = nullptr,
                 *m_columnHeader = nullptr;
    std::vector<DataNode> m_roots;
    std::vector<SourceState> m_sources;
    // Sources of the data bands now running, outermost first; bare field names search it from the
    // back.
    std::vector<SourceState *> m_active;
    // One line counter per running data level; LINE# reads the innermost.
    std::vector<int> m_lineNo;
    std::vector<Aggregate> m_aggs;
    AggHistory m_history;                          // filled while running
    const AggHistory *m_lookAheadValues = nullptr; // from the first pass
    // Maps an aggregate node to its index in m_aggs; a node missing here reads as 0.0.
    QHash<const ExprNode *, int> m_aggIndex;
    std::vector<CompiledBand *> m_repeat; // headers printed again on each new page
    bool m_needsSecondPass = false;

    Document m_doc;
    RenderPage *m_page = nullptr;
    // m_y is the next free height on the page in mm, m_limit the lowest point body bands may reach
    // (above the page footer), and m_contentTop the height where the body starts once page-level
    // bands are placed.
    double m_y = 0, m_limit = 0, m_contentTop = 0;
    // Set once a body band lands on the current page; breaks are skipped while it is false, so a
    // page is never left empty.
    bool m_bodyPrinted = false;
    // True while page-level bands are placed (title, page header, column header, repeated headers,
    // page footer); such bands never break pages and never count as body.
    bool m_inPageBand = false;
    // A band with newPageAfter was placed; the next body band starts a new page if anything is on
    // the current one.
    bool m_pendingBreak = false;
    bool m_titlePage = false;
    // m_pageRun numbers the current page-numbering run; m_pageInRun is PAGE#, the page's number
    // within that run, counted from 1.
    int m_pageRun = 0, m_pageInRun = 0;
    // The run number of every page in page order; run() counts these into m_runCounts.
    QList<int> m_pageRuns;
    // Pages per run number, with key -1 holding the whole document's page count.
    QHash<int, int> m_runCounts;
    // The first pass's page counts, given only to the second pass; null means page totals are
    // written as marks.
    const QHash<int, int> *m_known = nullptr;
    // Cards side by side
    const CompiledBand *m_colBand = nullptr;
    // Column of the last card placed and the top of the card row it belongs to.
    int m_col = 0;
    double m_rowTop = 0;
    // Keyed by the path with forward slashes; images that failed to load are cached too, as null
    // images.
    QHash<QString, QImage> m_pictures;
    // Barcodes shared across the whole run, keyed by symbology, the show-text flag and the data.
    QHash<QString, std::shared_ptr<const BarcodeData>> m_barcodes;
};

// Parses a band's and its objects' expressions into cb; on the first failure it writes a message
// naming the band or object to *error and returns false. The why string is shared by every parse.
bool Engine::compileBand(const Band &b, CompiledBand &cb, QString *error)
{
    cb.band = &b;
    QString why;
    auto expr = [&](const QString &text, std::unique_ptr<ExprNode> *out) {
        // A blank expression leaves *out null, which test() treats as true and which buildTree
        // takes as a group header without a condition.
        if (text.trimmed().isEmpty())
            return true;
        QString t = text.trimmed();
        // Conditions may be written with or without their brackets.
        *out = parseExpression(t, &why);
        if (!*out) {
            *error = QStringLiteral("區段 %1: %2").arg(b.name, why);
            return false;
        }
        return true;
    };
    if (!expr(b.printIf, &cb.printIf) || !expr(b.condition, &cb.condition))
        return false;
    // A link such as "ORDER_ID = ID; LINE = LINE" gives the pairs (ORDER_ID, ID) and (LINE, LINE);
    // the right side takes everything after the first "=", and pairs missing a side are dropped.
    for (const QString &pair : b.link.split(u';', Qt::SkipEmptyParts)) {
        const QString l = pair.section(u'=', 0, 0).trimmed();
        const QString r = pair.section(u'=', 1).trimmed();
        if (!l.isEmpty() && !r.isEmpty())
            cb.link.append({l, r});
    }
    for (const ReportObject &o : b.objects) {
        CompiledObject co;
        co.obj = &o;
        if (!expr(o.printIf, &co.printIf))
            return false;
        // "[sfor1]": the format the printing window answers (the company's amount mask).
        const QString fmt = o.format.trimmed();
        // Only a format wrapped in brackets and longer than "[]" is compiled as an expression; any
        // other format stays as the literal obj->format. A bracketed format that does not parse
        // aborts the compile.
        if (fmt.size() > 2 && fmt.startsWith(u'[') && fmt.endsWith(u']') && !expr(fmt, &co.format))
            return false;
        // Only these three types carry a text template; lines, rectangles and charts leave co.text
        // empty.
        if (o.type == ObjectType::Text || o.type == ObjectType::Picture || o.type == ObjectType::Barcode) {
            if (!parseTemplate(o.text, &co.text, &why)) {
                *error = QStringLiteral("物件 %1: %2").arg(o.name, why);
                return false;
            }
        }
        if (o.type == ObjectType::Chart) {
            if (!expr(o.chartCategory, &co.category))
                return false;
            // Blank entries between semicolons make no series.
            for (const QString &v : o.chartValues.split(u';', Qt::SkipEmptyParts)) {
                std::unique_ptr<ExprNode> e;
                if (!expr(v, &e))
                    return false;
                if (e)
                    co.values.push_back(std::move(e));
            }
        }
        cb.objects.push_back(std::move(co));
    }
    return true;
}

// The order matters: aggregates need the finished tree to find their feeder and reset band, and
// checkPageTotals needs the aggregates. A failure leaves the Engine half built, and runReport then
// discards it.
bool Engine::compile(QString *error)
{
    for (const Band &b : d.layout.bands) {
        auto cb = std::make_unique<CompiledBand>();
        if (!compileBand(b, *cb, error))
            return false;
        m_bands.push_back(std::move(cb));
    }
    for (const NamedSource &s : d.sources)
        m_sources.push_back({s.name, s.source.get(), 0});
    if (!buildTree(error))
        return false;
    collectAggregates();
    checkPageTotals();
    return true;
}

// Bands are read in layout order: group headers and a data header before
// their data band, deeper data bands after it, then the data footer and the
// group footers (inner to outer).
bool Engine::buildTree(QString *error)
{
    // Each page-level band type has one slot, and only the first band of each type is used; every
    // other band goes to body in layout order.
    std::vector<CompiledBand *> body;
    for (auto &cb : m_bands) {
        switch (cb->band->type) {
        case BandType::ReportTitle:
            if (!m_title)
                m_title = cb.get();
            break;
        case BandType::ReportSummary:
            if (!m_summary)
                m_summary = cb.get();
            break;
        case BandType::PageHeader:
            if (!m_pageHeader)
                m_pageHeader = cb.get();
            break;
        case BandType::PageFooter:
            if (!m_pageFooter)
                m_pageFooter = cb.get();
            break;
        case BandType::ColumnHeader:
            if (!m_columnHeader)
                m_columnHeader = cb.get();
            break;
        default:
            body.push_back(cb.get());
        }
    }
    // One cursor shared by every recursion level of parseLevel, so each level resumes where the
    // deeper one stopped.
    size_t i = 0;
    // Reads nodes of one level until it meets a band of a shallower level or a footer of this
    // level, which the caller's node claims. Example: [GroupHeader 1, DataHeader 1, Data 1, Data
    // 2, DataFooter 1, GroupFooter 1] gives one level-1 node with a group, a header, a level-2
    // detail node, a footer and the group footer.
    std::function<bool(int, std::vector<DataNode> &)> parseLevel = [&](int level, std::vector<DataNode> &out) {
        while (i < body.size()) {
            CompiledBand *b = body[i];
            const int bl = b->band->dataLevel();
            if (bl < level)
                return true;
            // A band deeper than the current level with no data band above it is an error.
            if (bl > level) {
                *error = QStringLiteral("區段 %1 找不到上一層的資料區段").arg(b->band->name);
                return false;
            }
            const BandType t = b->band->type;
            if (t == BandType::GroupFooter || t == BandType::DataFooter)
                return true; // belongs to the node being closed by the caller
            DataNode node;
            // Headers collected here must all be followed by a data band of the same level.
            while (i < body.size() && body[i]->band->dataLevel() == level
                   && (body[i]->band->type == BandType::GroupHeader || body[i]->band->type == BandType::DataHeader)) {
                if (body[i]->band->type == BandType::GroupHeader) {
                    node.groupHeaders.push_back(body[i]);
                    if (!body[i]->condition) {
                        *error = QStringLiteral("群組區段 %1 沒有條件").arg(body[i]->band->name);
                        return false;
                    }
                } else {
                    node.header = body[i];
                }
                ++i;
            }
            if (i >= body.size() || !body[i]->band->isData() || body[i]->band->dataLevel() != level) {
                *error = QStringLiteral("區段之後缺少資料區段");
                return false;
            }
            node.data = body[i++];
            if (!parseLevel(level + 1, node.details))
                return false;
            // Group footers pair with group headers from the inside out: the first group footer
            // closes the last group header. A surplus footer stops the loop and ends up as the "no
            // matching data band" error in buildTree.
            node.groupFooters.assign(node.groupHeaders.size(), nullptr);
            int g = int(node.groupHeaders.size()) - 1;
            while (i < body.size() && body[i]->band->dataLevel() == level) {
                const BandType ft = body[i]->band->type;
                if (ft == BandType::DataFooter && !node.footer) {
                    node.footer = body[i++];
                } else if (ft == BandType::GroupFooter && g >= 0) {
                    node.groupFooters[g--] = body[i++];
                } else {
                    break;
                }
            }
            out.push_back(std::move(node));
        }
        return true;
    };
    if (!parseLevel(1, m_roots))
        return false;
    if (i < body.size()) {
        *error = QStringLiteral("區段 %1 沒有對應的資料區段").arg(body[i]->band->name);
        return false;
    }
    return true;
}

// Picks the data band whose rows feed an aggregate. A named band is looked up case-insensitively,
// and an unknown name gives null, so nothing is ever added. A data band feeds itself, and a band
// framing a data node is fed by that node's data band. Title, summary and page bands fall back to
// the first top-level data band, or to null when there is none.
const CompiledBand *Engine::aggregateFeeder(const CompiledBand &cb, const ExprNode &n) const
{
    if (!n.band.isEmpty()) {
        for (const auto &b : m_bands)
            if (b->band->name.compare(n.band, Qt::CaseInsensitive) == 0)
                return b.get();
        return nullptr;
    }
    if (cb.band->isData())
        return &cb;
    std::function<const CompiledBand *(const std::vector<DataNode> &)> find =
        [&](const std::vector<DataNode> &nodes) -> const CompiledBand * {
        for (const DataNode &node : nodes) {
            if (node.header == &cb || node.footer == &cb)
                return node.data;
            for (size_t g = 0; g < node.groupHeaders.size(); ++g)
                if (node.groupHeaders[g] == &cb || node.groupFooters[g] == &cb)
                    return node.data;
            if (const CompiledBand *f = find(node.details))
                return f;
        }
        return nullptr;
    };
    if (const CompiledBand *f = find(m_roots))
        return f;
    return m_roots.empty() ? nullptr : m_roots.front().data;
}

// Picks the key whose resetAggregates call starts a new instance. Page bands reset on every page,
// title and summary never reset, group bands reset with their group header, a data header or
// footer resets with each run of its data band, and a data band resets with its innermost group
// header, otherwise with its own run. A band not found in the tree also never resets.
const void *Engine::aggregateReset(const CompiledBand &cb) const
{
    const BandType t = cb.band->type;
    if (t == BandType::PageHeader || t == BandType::PageFooter || t == BandType::ColumnHeader)
        return kPageReset;
    if (t == BandType::ReportTitle || t == BandType::ReportSummary)
        return nullptr;
    // Group bands: the group; data header/footer: the run of their data band;
    // data bands: a running total within the innermost group, else the run.
    std::function<const void *(const std::vector<DataNode> &)> find =
        [&](const std::vector<DataNode> &nodes) -> const void * {
        for (const DataNode &node : nodes) {
            for (size_t g = 0; g < node.groupHeaders.size(); ++g)
                if (node.groupHeaders[g] == &cb || node.groupFooters[g] == &cb)
                    return node.groupHeaders[g];
            if (node.header == &cb || node.footer == &cb)
                return node.data;
            if (node.data == &cb)
                return node.groupHeaders.empty() ? static_cast<const void *>(node.data) : node.groupHeaders.back();
            if (const void *r = find(node.details))
                return r;
        }
        return nullptr;
    };
    return find(m_roots);
}

// Registers aggregates found in band printIf expressions and in objects' templates and printIf
// expressions; each node is registered once.
void Engine::collectAggregates()
{
    for (auto &cb : m_bands) {
        auto visit = [&](const ExprNode &n) {
            if (n.kind != ExprNode::Aggregate || m_aggIndex.contains(&n))
                return;
            Aggregate a;
            a.node = &n;
            a.feeder = aggregateFeeder(*cb, n);
            a.resetOn = aggregateReset(*cb);
            // These bands print before the rows they count, so their totals come from the first
            // pass.
            switch (cb->band->type) {
            case BandType::GroupHeader:
            case BandType::DataHeader:
            case BandType::ReportTitle:
            case BandType::PageHeader:
            case BandType::ColumnHeader:
                a.lookAhead = true;
                break;
            default:
                break;
            }
            m_aggIndex.insert(&n, int(m_aggs.size()));
            m_aggs.push_back(a);
        };
        auto walkTemplate = [&](const TextTemplate &t) {
            for (const auto &p : t.parts)
                if (p.expr)
                    walkExpression(*p.expr, visit);
        };
        if (cb->printIf)
            walkExpression(*cb->printIf, visit);
        for (CompiledObject &co : cb->objects) {
            walkTemplate(co.text);
            if (co.printIf)
                walkExpression(*co.printIf, visit);
        }
    }
}

// Only unqualified references count, and names are compared case-insensitively.
bool isPageTotal(const ExprNode &n)
{
    if (n.kind != ExprNode::Reference || !n.source.isEmpty())
        return false;
    const QString key = n.name.toUpper();
    return key == QLatin1String("TOTALPAGES#") || key == QLatin1String("TOTALPAGES")
           || key == QLatin1String("REPORTPAGES#");
}

bool readsPageTotal(const ExprNode &n)
{
    bool found = false;
    walkExpression(n, [&](const ExprNode &x) { found = found || isPageTotal(x); });
    return found;
}

// A page total printed as it stands is filled in after the pages are built;
// anything that computes with it needs the number itself.
void Engine::checkPageTotals()
{
    // Any look-ahead total forces a second pass. So does a condition that reads a page total, or a
    // text part that computes with one, such as "[TOTALPAGES# - 1]", since in a single pass it
    // would compute with the mark string. A part that is only the page total is written as a mark
    // and filled in later.
    for (const Aggregate &a : m_aggs)
        m_needsSecondPass = m_needsSecondPass || a.lookAhead;
    auto condition = [&](const std::unique_ptr<ExprNode> &e) {
        m_needsSecondPass = m_needsSecondPass || (e && readsPageTotal(*e));
    };
    for (const auto &cb : m_bands) {
        condition(cb->printIf);
        condition(cb->condition);
        for (const CompiledObject &co : cb->objects) {
            condition(co.printIf);
            for (const auto &part : co.text.parts)
                if (part.expr && !isPageTotal(*part.expr) && readsPageTotal(*part.expr))
                    m_needsSecondPass = true;
        }
    }
}

// Finds the first source whose name matches case-insensitively; null when there is none.
SourceState *Engine::findSource(const QString &name)
{
    for (SourceState &s : m_sources)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Resolves a name in this order: a source-qualified field, a bare field already cached in this
// run, the built-in page, line, date and time names, fixed variables, the variable handler, then a
// bare field searched in the running sources and then in all sources. Otherwise the result is an
// invalid QVariant.
QVariant Engine::reference(const ExprNode &n)
{
    if (!n.source.isEmpty()) {
        // The node caches the SourceState and field index; the cache counts only for the run that
        // wrote it, because another Engine's SourceState addresses mean nothing here.
        if (n.cacheRun != m_runId) {
            n.cacheRun = m_runId;
            SourceState *s = findSource(n.source);
            n.cacheKey = s;
            n.cacheField = s ? s->source->fieldIndex(n.name) : -1;
        }
        // An unknown source or field reads as an invalid QVariant.
        auto *s = static_cast<const SourceState *>(n.cacheKey);
        if (!s || n.cacheField < 0)
            return QVariant();
        return s->source->value(s->at(), n.cacheField);
    }
    // Once a bare name has resolved to a field in this run, it keeps reading that field and skips
    // the built-in names and variables.
    if (n.cacheRun == m_runId && n.cacheKey) {
        auto *s = static_cast<const SourceState *>(n.cacheKey);
        return s->source->value(s->at(), n.cacheField);
    }
    const QString key = n.name.toUpper();
    if (key == QLatin1String("PAGE#") || key == QLatin1String("PAGE"))
        return m_pageInRun;
    // In the first pass this returns a mark holding the run number (run 2 gives kMarkStart, "2",
    // kMarkEnd), which run() replaces with that run's page count. In the second pass it returns
    // the counted number directly.
    if (key == QLatin1String("TOTALPAGES#") || key == QLatin1String("TOTALPAGES")) {
        if (m_known)
            return m_known->value(m_pageRun);
        return QString(kMarkStart + QString::number(m_pageRun) + kMarkEnd);
    }
    // startPage appends the page before placing anything on it, so this is the current page's
    // number counted from 1.
    if (key == QLatin1String("REPORTPAGE#"))
        return int(m_doc.pages.size());
    if (key == QLatin1String("REPORTPAGES#")) {
        if (m_known)
            return m_known->value(-1);
        return QString(kMarkStart + QStringLiteral("-1") + kMarkEnd);
    }
    if (key == QLatin1String("LINE#") || key == QLatin1String("LINE"))
        return m_lineNo.empty() ? 0 : m_lineNo.back();
    if (key == QLatin1String("DATE"))
        return QDate::currentDate();
    if (key == QLatin1String("TIME"))
        return QTime::currentTime();
    // Fixed variables are looked up by the lower-case name.
    const auto fixed = d.variables.constFind(n.name.toLower());
    if (fixed != d.variables.constEnd())
        return *fixed;
    if (d.variableHandler) {
        QVariant v = d.variableHandler(n.name);
        if (v.isValid())
            return v;
    }
    // A bare field name: the innermost running band first, then every source.
    auto tryField = [&](SourceState *s) -> bool {
        const int f = s->source->fieldIndex(n.name);
        if (f < 0)
            return false;
        n.cacheRun = m_runId;
        n.cacheKey = s;
        n.cacheField = f;
        return true;
    };
    // The innermost running band wins. The match is cached, so later reads in this run stay on the
    // same source even after the set of running bands changes.
    for (auto it = m_active.rbegin(); it != m_active.rend(); ++it)
        if (tryField(*it))
            return (*it)->source->value((*it)->at(), n.cacheField);
    for (SourceState &s : m_sources)
        if (tryField(&s))
            return s.source->value(s.at(), n.cacheField);
    return QVariant();
}

// Computes the result from the aggregate's running value. Look-ahead aggregates in a second pass
// read instead the first pass's final value for the same scope instance: the third group's header
// reads history[i][2], the total of that group's rows. COUNT, AVG, MIN and MAX are handled by
// name, and any other function returns the sum.
QVariant Engine::aggregate(const ExprNode &n)
{
    const auto it = m_aggIndex.constFind(&n);
    if (it == m_aggIndex.constEnd())
        return 0.0;
    const Aggregate &ag = m_aggs[*it];
    AggValue a = ag.v;
    // Totals in headers and titles come from the first pass when there is one.
    if (ag.lookAhead && m_lookAheadValues && size_t(*it) < m_lookAheadValues->size()) {
        const auto &values = (*m_lookAheadValues)[*it];
        // A scope that has not started yet (-1) reads the first instance.
        const int instance = std::max(0, ag.instance);
        if (size_t(instance) < values.size())
            a = values[instance];
    }
    if (n.name == QLatin1String("COUNT"))
        return double(a.count);
    if (n.name == QLatin1String("AVG"))
        return a.count ? a.sum / double(a.count) : 0.0;
    if (n.name == QLatin1String("MIN"))
        return a.count ? a.min : 0.0;
    if (n.name == QLatin1String("MAX"))
        return a.count ? a.max : 0.0;
    return a.sum;
}

// Closes the current instance of each aggregate keyed on key, storing its value in history when
// that instance had started, then starts a fresh one. Because the values are pushed in instance
// order, instance n always lands at index n.
void Engine::resetAggregates(const void *key)
{
    for (size_t i = 0; i < m_aggs.size(); ++i) {
        Aggregate &a = m_aggs[i];
        if (a.resetOn != key)
            continue;
        if (a.instance >= 0)
            m_history[i].push_back(a.v);
        ++a.instance;
        a.v = AggValue();
    }
}

// Adds the current row to each aggregate fed by feeder. COUNT() counts rows, and COUNT(x) counts
// rows where x is valid and not null. The other functions skip null values and ignore calls with
// no argument.
void Engine::accumulate(const CompiledBand *feeder)
{
    for (Aggregate &a : m_aggs) {
        if (a.feeder != feeder)
            continue;
        if (a.node->name == QLatin1String("COUNT") && a.node->args.empty()) {
            ++a.v.count;
            continue;
        }
        if (a.node->args.empty())
            continue;
        const QVariant v = evaluate(*a.node->args[0], *this);
        if (a.node->name == QLatin1String("COUNT")) {
            if (v.isValid() && !v.isNull())
                ++a.v.count;
            continue;
        }
        if (!v.isValid() || v.isNull())
            continue;
        double x = v.toDouble();
        // Text values lose thousands separators first, so "1,234.5" adds 1234.5; text that still
        // does not parse adds 0 and is still counted.
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString();
            s.remove(u',');
            x = s.toDouble();
        }
        a.v.sum += x;
        a.v.min = a.v.count ? std::min(a.v.min, x) : x;
        a.v.max = a.v.count ? std::max(a.v.max, x) : x;
        ++a.v.count;
    }
}

// A missing expression counts as true.
bool Engine::test(const std::unique_ptr<ExprNode> &e)
{
    return !e || truthOf(evaluate(*e, *this));
}

// A bracketed format is evaluated anew for each use, so it may differ by row; otherwise the
// layout's literal format applies.
QString Engine::formatOf(const CompiledObject &co)
{
    return co.format ? formatValue(evaluate(*co.format, *this)) : co.obj->format;
}

// A template that is exactly one expression also hands back its raw value through single;
// otherwise literals and formatted values are joined. A field's own display format applies only
// when the object has no format and the node resolved to a source field in this run.
QString Engine::evalText(const TextTemplate &t, const QString &format, QVariant *single)
{
    // A bare field shows through its own display format when the object has none.
    auto text = [&](const ExprNode &e, QVariant *value) {
        const QVariant v = evaluate(e, *this);
        if (value)
            *value = v;
        if (format.isEmpty() && e.kind == ExprNode::Reference && e.cacheKey && e.cacheRun == m_runId) {
            const auto *s = static_cast<const SourceState *>(e.cacheKey);
            const QString own = s->source->displayFormat(e.cacheField);
            if (!own.isEmpty())
                return formatValue(v, own);
        }
        return formatValue(v, format);
    };
    if (t.isSingleExpression())
        return text(*t.parts[0].expr, single);
    QString s;
    for (const auto &p : t.parts)
        s += p.expr ? text(*p.expr, nullptr) : p.literal;
    return s;
}

// An image value is used as it is and bytes are decoded; anything else is read as a path. A
// relative path that does not exist from the working directory is looked up under the layout's
// base directory.
QImage Engine::loadPicture(const QVariant &v)
{
    if (v.typeId() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.typeId() == QMetaType::QByteArray) {
        QImage img;
        img.loadFromData(v.toByteArray());
        return img;
    }
    QString path = v.toString().trimmed();
    if (path.isEmpty())
        return QImage();
    path.replace(u'\\', u'/');
    auto found = m_pictures.constFind(path);
    if (found != m_pictures.constEnd())
        return *found;
    QImage img;
    QString file = path;
    if (QFileInfo(file).isRelative() && !QFileInfo::exists(file) && !d.layout.baseDir.isEmpty())
        file = QDir(d.layout.baseDir).filePath(path);
    if (QFileInfo::exists(file))
        img.load(file);
    // Rather than evicting single entries, the whole cache is dropped once it holds more than 256
    // paths.
    if (m_pictures.size() > 256)
        m_pictures.clear();
    m_pictures.insert(path, img);
    return img;
}

// A stretching band grows to fit its tallest stretching text that passes printIf. Text is measured
// on the 10-dots-per-mm device. Points become pixels as size / 72 × 254 (9 pt gives 31.75, rounded
// to 32), and the width shrinks by 0.4 mm before becoming pixels. An object at 2 mm whose text
// measures 95 px needs 2 + 9.5 + 0.4 = 11.9 mm.
double Engine::bandHeight(CompiledBand &cb)
{
    double h = cb.band->height;
    if (!cb.band->stretch)
        return h;
    for (CompiledObject &co : cb.objects) {
        const ReportObject &o = *co.obj;
        if (o.type != ObjectType::Text || !o.stretch || !test(co.printIf))
            continue;
        const QString text = evalText(co.text, formatOf(co), nullptr);
        QFont font;
        font.setFamilies(fontFamilies(o.font.family));
        font.setPixelSize(std::max(1, int(std::lround(o.font.size / 72.0 * 254))));
        font.setBold(o.font.bold);
        font.setItalic(o.font.italic);
        QFontMetricsF fm(font, &measureDevice());
        const QRectF r =
            fm.boundingRect(QRectF(0, 0, std::max(1.0, (o.rect.width() - 0.4) * 10), 1e6), Qt::TextWordWrap, text);
        h = std::max(h, o.rect.top() + r.height() / 10 + 0.4);
    }
    return h;
}

// Appends one item per object whose printIf holds, in the band's object order, with each object's
// rectangle moved to the band's origin (x, y). The texts are evaluated against the current rows.
void Engine::renderObjects(CompiledBand &cb, RenderBand &out, double x, double y)
{
    // A page of a long report holds thousands of items: no room to spare.
    out.items.reserve(out.items.size() + qsizetype(cb.objects.size()));
    for (CompiledObject &co : cb.objects) {
        const ReportObject &o = *co.obj;
        if (!test(co.printIf))
            continue;
        RenderItem it;
        it.type = o.type;
        it.rect = o.rect.translated(x, y);
        it.frame = o.frame;
        it.frameWidth = o.frameWidth;
        it.color = o.color;
        it.fill = o.fill;
        switch (o.type) {
        case ObjectType::Text:
            it.format = formatOf(co);
            it.text = evalText(co.text, it.format, &it.value);
            // The value is kept only when it is numeric; hideZeros blanks the text of a zero but
            // keeps the value 0.
            if (!isNumeric(it.value))
                it.value = QVariant();
            else if (o.hideZeros && it.value.toDouble() == 0)
                it.text.clear();
            it.font = o.font;
            it.hAlign = o.hAlign;
            it.vAlign = o.vAlign;
            it.wordWrap = o.wordWrap;
            // A stretching text reaches down to the stretched band's bottom.
            if (o.stretch && cb.band->stretch)
                it.rect.setHeight(std::max(it.rect.height(), bandHeight(cb) - o.rect.top()));
            break;
        case ObjectType::Line:
        case ObjectType::Rect:
            break;
        case ObjectType::Picture: {
            if (!o.file.isEmpty())
                it.image = loadPicture(o.file);
            if (it.image.isNull() && !co.text.parts.empty()) {
                QVariant single;
                const QString s = evalText(co.text, QString(), &single);
                // A template that is a single expression may yield an image or bytes directly;
                // otherwise its text is used as a path.
                it.image = loadPicture(single.isValid() && co.text.isSingleExpression() ? single : QVariant(s));
            }
            it.keepAspect = o.keepAspect;
            // A picture with no image and no frame places nothing.
            if (it.image.isNull() && !o.frame)
                continue;
            break;
        }
        case ObjectType::Barcode: {
            // Empty barcode data places nothing.
            const QString data = evalText(co.text, QString(), nullptr);
            if (data.isEmpty())
                continue;
            const QString key = o.symbology + u'\n' + (o.showText ? u'1' : u'0') + data;
            auto found = m_barcodes.constFind(key);
            if (found == m_barcodes.constEnd())
                found = m_barcodes.insert(key, makeBarcode(o.symbology, data, o.showText));
            it.barcode = *found;
            it.text = data;
            break;
        }
        // Runs over every row of chartSource, marking it walking and innermost so bare field names
        // read it, then restores its row and walking state. Without that source, the series stay
        // empty, one per value expression.
        case ObjectType::Chart: {
            auto chart = std::make_shared<ChartData>();
            chart->type = o.chartType.isEmpty() ? QStringLiteral("bar") : o.chartType.toLower();
            chart->title = o.chartTitle;
            // Empty titles between semicolons are kept, so titles line up with series by position.
            chart->seriesTitles = o.chartTitles.split(u';');
            chart->series.resize(co.values.size());
            SourceState *s = findSource(o.chartSource);
            if (s) {
                const int keep = s->row;
                const bool keepWalking = s->walking;
                s->walking = true;
                m_active.push_back(s);
                for (int r = 0; r < s->source->rowCount(); ++r) {
                    s->row = r;
                    chart->categories.append(co.category ? formatValue(evaluate(*co.category, *this)) : QString());
                    for (size_t v = 0; v < co.values.size(); ++v) {
                        const QVariant val = evaluate(*co.values[v], *this);
                        chart->series[v].append(val.toDouble());
                    }
                }
                m_active.pop_back();
                s->row = keep;
                s->walking = keepWalking;
            }
            it.chart = chart;
            break;
        }
        }
        out.items.append(std::move(it));
    }
}

// Opens a page and places its page-level bands in this order: the title (first page only), the
// page header (left off the first page unless printOnFirstPage is set), the column header (only
// when there are data bands) and the repeated headers. Page aggregates reset first, so page totals
// start with the page.
void Engine::startPage()
{
    const PageSetup &p = d.layout.page;
    m_doc.pages.append(RenderPage());
    // The pointer into the page list stays valid because nothing else appends pages until
    // finishPage clears it.
    m_page = &m_doc.pages.last();
    m_page->size = QSizeF(p.width, p.height);
    ++m_pageInRun;
    m_pageRuns.append(m_pageRun);
    m_y = p.top;
    // The body must stop above the page footer's fixed height.
    m_limit = p.height - p.bottom - (m_pageFooter ? m_pageFooter->band->height : 0);
    m_bodyPrinted = false;
    m_colBand = nullptr;
    resetAggregates(kPageReset);
    m_inPageBand = true;
    const bool first = m_doc.pages.size() == 1;
    // emitBand returns false when the title's printIf fails; only a title that prints can claim a
    // page of its own.
    if (first && m_title && emitBand(m_title) && m_title->band->newPageAfter)
        m_titlePage = true; // the title keeps its page to itself
    if (m_pageHeader && (!first || m_pageHeader->band->printOnFirstPage))
        emitBand(m_pageHeader);
    if (m_columnHeader && !m_roots.empty())
        emitBand(m_columnHeader);
    for (CompiledBand *h : m_repeat)
        emitBand(h);
    m_inPageBand = false;
    m_contentTop = m_y;
}

// Prints the page footer at its fixed place above the bottom margin and then closes the page. For
// the footer, each source that printed rows on this page is moved to the last row printed here. If
// rows 0 to 24 fit and row 25 moved on, the footer reads row 24, and row 25 is restored
// afterwards.
void Engine::finishPage()
{
    if (!m_page)
        return;
    if (m_pageFooter) {
        // The footer reads the rows last printed on its page, not the row
        // that is moving on to the next page.
        struct Kept {
            SourceState *s;
            int row;
            bool walking;
        };
        std::vector<Kept> kept;
        for (SourceState &src : m_sources) {
            const auto printed = m_page->rows.constFind(src.name.toLower());
            // Sources with no rows on this page, or already standing on their last one, are left
            // alone.
            if (printed == m_page->rows.constEnd() || printed->isEmpty() || (src.walking && src.row == printed->last()))
                continue;
            kept.push_back({&src, src.row, src.walking});
            src.row = printed->last();
            src.walking = true;
            src.source->moveTo(src.row);
        }
        const PageSetup &p = d.layout.page;
        m_inPageBand = true;
        m_y = p.height - p.bottom - m_pageFooter->band->height;
        m_limit = p.height;
        emitBand(m_pageFooter);
        m_inPageBand = false;
        for (const Kept &k : kept) {
            k.s->row = k.row;
            k.s->walking = k.walking;
            if (k.walking)
                k.s->source->moveTo(k.row);
        }
    }
    // A finished page is kept as long as the document: no room to spare.
    m_page->bands.squeeze();
    for (QList<int> &rows : m_page->rows)
        rows.squeeze();
    m_page = nullptr;
}

void Engine::newPage()
{
    finishPage();
    startPage();
}

// A band that numbers its own pages starts on a page of its own.
void Engine::startPageRun()
{
    if (!m_bodyPrinted)
        return;
    finishPage();
    ++m_pageRun;
    m_pageInRun = 0;
    startPage();
}

// Places one band at the current position and returns false only when its printIf fails. The steps
// run in a fixed order: a deferred break, the band's own newPage, card columns or an overflow
// break, the placed callback, recording rows, then rendering. That order is why placed() always
// sees the page the band lands on.
bool Engine::emitBand(CompiledBand *cb, const std::function<void()> &placed)
{
    const Band &b = *cb->band;
    if (!test(cb->printIf))
        return false;
    if (!m_inPageBand && (m_pendingBreak || m_titlePage)) {
        // A deferred break happens only when the page already holds body bands, or the title
        // claimed the page.
        const bool breakNow = m_bodyPrinted || m_titlePage;
        m_pendingBreak = m_titlePage = false;
        if (breakNow)
            newPage();
    }
    if (!m_inPageBand && b.newPage && m_bodyPrinted)
        newPage();
    const double h = bandHeight(*cb);
    double x = d.layout.page.left;
    double y = m_y;
    const bool cards = b.isData() && b.columns > 1;
    const double width = d.layout.page.width - d.layout.page.left - d.layout.page.right;
    // Cards share the usable width: 190 mm across 3 columns gives 63.33 mm each unless columnWidth
    // is set. Rows of the same band fill columns left to right at one top, and then a new row
    // starts below.
    const double cw = !cards ? width : (b.columnWidth > 0 ? b.columnWidth : width / b.columns);
    // Any other band in between clears m_colBand, so cards start again at column 0.
    if (cards && m_colBand == cb && m_col + 1 < b.columns) {
        ++m_col;
        x += m_col * cw;
        y = m_rowTop;
    } else {
        // A band breaks the page only if something already sits in the body area. A band taller
        // than a whole page is therefore placed past the limit instead of breaking forever.
        if (!m_inPageBand && m_y + h > m_limit + 1e-6 && (m_bodyPrinted || m_y > m_contentTop + 1e-6))
            newPage();
        y = m_y;
        m_y += h;
        m_col = 0;
        m_rowTop = y;
    }
    m_colBand = cards ? cb : nullptr;
    if (placed)
        placed();
    // Records the row of every running source on this page once, in order; finishPage and
    // Document::pagesOf read these lists.
    for (const SourceState *running : m_active) {
        QList<int> &rows = m_page->rows[running->name.toLower()];
        if (rows.isEmpty() || rows.last() != running->row)
            rows.append(running->row);
    }
    RenderBand rb;
    rb.type = b.type;
    rb.name = b.name;
    rb.rect = QRectF(x, y, cw, h);
    renderObjects(*cb, rb, x, y);
    m_page->bands.append(std::move(rb));
    // newPageAfter is deferred, so the break happens only when another body band follows.
    if (!m_inPageBand) {
        m_bodyPrinted = true;
        if (b.newPageAfter)
            m_pendingBreak = true;
    }
    return true;
}

// Runs one data node for the current master row: header, groups with their headers and footers,
// each row with its details, then the footer. The source's row and walking state are restored at
// the end, so nested runs and charts over the same source leave no trace.
void Engine::runNode(DataNode &node, SourceState *master)
{
    const Band &db = *node.data->band;
    SourceState *s = db.dataset.isEmpty() ? nullptr : findSource(db.dataset);
    // A named source that was not supplied prints nothing, not even the header or footer.
    if (!db.dataset.isEmpty() && !s)
        return; // a source the window did not give: the band prints nothing
    // The rows of this run, filtered by the link to the master row.
    std::vector<int> rows;
    // A data band without a dataset runs once, as a single row with no source.
    if (!s) {
        rows.push_back(0);
    } else {
        const int n = s->source->rowCount();
        rows.reserve(size_t(n));
        QList<QPair<int, QVariant>> want;
        // Only detail rows whose linked fields format the same as the master row's fields are
        // kept; a top-level run, with no master, keeps every row.
        if (master)
            for (const auto &l : node.data->link)
                want.append({s->source->fieldIndex(l.first),
                             master->source->value(master->row, master->source->fieldIndex(l.second))});
        for (int r = 0; r < n; ++r) {
            bool ok = true;
            for (const auto &w : want)
                if (formatValue(s->source->value(r, w.first)) != formatValue(w.second)) {
                    ok = false;
                    break;
                }
            if (ok)
                rows.push_back(r);
        }
    }
    // A run with no rows prints neither header nor footer.
    if (rows.empty())
        return;
    const int keepRow = s ? s->row : 0;
    const bool keepWalking = s && s->walking;
    if (s) {
        m_active.push_back(s);
        s->walking = true;
    }
    m_lineNo.push_back(0);
    // Starts new instances of the aggregates scoped to this run: data header and footer totals,
    // and running totals when there is no group.
    resetAggregates(node.data);
    const size_t repeatDepth = m_repeat.size();
    // The header reads the first row of the run.
    if (s)
        s->row = rows.front();
    if (node.header) {
        emitBand(node.header);
        if (node.header->band->repeatOnNewPage)
            m_repeat.push_back(node.header);
    }
    const size_t groups = node.groupHeaders.size();
    std::vector<QString> prev(groups);
    // Depth of m_repeat before each group header was pushed, so closing a group also drops its
    // repeated header and those of inner groups.
    std::vector<size_t> groupRepeat(groups, 0);
    // Emits group footers from the innermost up to the group at index from.
    auto closeGroups = [&](size_t from) {
        for (size_t g = groups; g-- > from;) {
            if (node.groupFooters[g])
                emitBand(node.groupFooters[g]);
            m_repeat.resize(std::min(m_repeat.size(), groupRepeat[g]));
        }
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (s) {
            s->row = rows[i];
            s->source->moveTo(rows[i]);
        }
        std::vector<QString> now(groups);
        // Group keys are compared as formatted text.
        for (size_t g = 0; g < groups; ++g)
            now[g] = formatValue(evaluate(*node.groupHeaders[g]->condition, *this));
        // changed becomes the outermost group whose key changed, and equals groups when none did;
        // the first row opens every group. With groups (region, customer), a new customer in the
        // same region gives 1, so only the customer group closes and reopens.
        size_t changed = groups;
        if (i == 0) {
            changed = 0;
        } else {
            for (size_t g = 0; g < groups; ++g)
                if (now[g] != prev[g]) {
                    changed = g;
                    break;
                }
            if (changed < groups) {
                // Footers read the last row of the group that ends, and so do
                // the sources that follow the source's current row.
                if (s) {
                    s->row = rows[i - 1];
                    s->source->moveTo(rows[i - 1]);
                }
                closeGroups(changed);
                if (s) {
                    s->row = rows[i];
                    s->source->moveTo(rows[i]);
                }
            }
        }
        // With resetPageNumbers on the data band, every row starts its own page-numbering run.
        if (node.data->band->resetPageNumbers)
            startPageRun(); // every row (a document with its lines) numbers its own pages
        if (changed < groups) {
            m_lineNo.back() = 0; // line numbers count within the innermost group
            // Group headers do not stay alone at the foot of a page: they
            // move on with their first row.
            double needed = node.data->band->height;
            bool breaks = false; // a header that starts its own page decides itself
            for (size_t g = changed; g < groups; ++g) {
                needed += node.groupHeaders[g]->band->height;
                breaks = breaks || node.groupHeaders[g]->band->newPage || node.groupHeaders[g]->band->resetPageNumbers;
            }
            if (!breaks && m_bodyPrinted && m_y + needed > m_limit + 1e-6)
                newPage();
        }
        for (size_t g = changed; g < groups; ++g) {
            CompiledBand *h = node.groupHeaders[g];
            if (h->band->resetPageNumbers)
                startPageRun();
            // The group's aggregates reset before its header prints, so its running totals and
            // look-ahead instance line up with the group.
            resetAggregates(h);
            groupRepeat[g] = m_repeat.size();
            emitBand(h);
            if (h->band->repeatOnNewPage)
                m_repeat.push_back(h);
        }
        prev = now;
        // LINE# counts rows within the innermost group, starting at 1.
        ++m_lineNo.back();
        const CompiledBand *feeder = node.data;
        // Rows are counted only when the data band prints, and after any break, so a row moved to
        // the next page adds to that page's totals.
        emitBand(node.data, [&] { accumulate(feeder); });
        // Details run for every row, even when the data band's printIf hid it.
        for (DataNode &detail : node.details)
            runNode(detail, s);
    }
    // Footers read the last row of the run.
    if (s)
        s->row = rows.back();
    closeGroups(0);
    if (node.footer)
        emitBand(node.footer);
    // The header this run repeated stops repeating once the run ends.
    m_repeat.resize(std::min(m_repeat.size(), repeatDepth));
    m_lineNo.pop_back();
    if (s) {
        m_active.pop_back();
        s->row = keepRow;
        s->walking = keepWalking;
    }
}

// Runs one pass over the whole report. Report-scope aggregates start their single instance here,
// because nothing ever resets them. Each source starts from its own current row, and the summary
// follows all data.
void Engine::run(const QHash<int, int> *knownTotals, const AggHistory *history)
{
    m_known = knownTotals;
    m_lookAheadValues = history;
    m_history.assign(m_aggs.size(), {});
    for (Aggregate &a : m_aggs)
        if (!a.resetOn)
            a.instance = 0; // the whole report: one scope from the start
    for (SourceState &s : m_sources) {
        s.source->beginRun();
        s.row = s.source->currentRow();
    }
    startPage();
    for (DataNode &root : m_roots)
        runNode(root, nullptr);
    if (m_summary)
        emitBand(m_summary);
    finishPage();
    for (size_t i = 0; i < m_aggs.size(); ++i)
        if (m_aggs[i].instance >= 0)
            m_history[i].push_back(m_aggs[i].v);
    for (SourceState &s : m_sources)
        s.source->endRun();
    m_runCounts.clear();
    // Pages in runs [0, 0, 1, 1, 1] give {0: 2, 1: 3, -1: 5}.
    for (int r : m_pageRuns)
        ++m_runCounts[r];
    m_runCounts[-1] = int(m_doc.pages.size());
    if (m_known)
        return;
    // Page totals were left as marks while the pages were built.
    for (RenderPage &page : m_doc.pages)
        for (RenderBand &band : page.bands)
            for (RenderItem &item : band.items) {
                // Each mark pair is swapped for its run's count: a mark around "1" becomes "3"
                // with the counts above, and an unknown run becomes 0. An unclosed start mark
                // stops the swapping for that item.
                if (!item.text.contains(kMarkStart))
                    continue;
                QString &t = item.text;
                int at;
                while ((at = t.indexOf(kMarkStart)) >= 0) {
                    const int end = t.indexOf(kMarkEnd, at);
                    if (end < 0)
                        break;
                    const int runNo = t.mid(at + 1, end - at - 1).toInt();
                    t.replace(at, end - at + 1, QString::number(m_runCounts.value(runNo)));
                }
            }
}

} // namespace

// Prepares d.document from d.layout and the sources. A compile error sets lastError and returns
// false, leaving the previous document as it was. runCounter gives each Engine its own run id, so
// node caches holding another Engine's SourceState pointers are never reused.
bool runReport(Report::Private &d)
{
    static qint64 runCounter = 0;
    QString error;
    {
        Engine e(d, ++runCounter);
        if (!e.compile(&error)) {
            d.lastError = QStringLiteral("報表格式有誤: ") + error;
            return false;
        }
        // Freeing the old pages before building new ones keeps only one document in memory.
        d.document = Document(); // the pages of the last run go before the new ones are built
        e.run(nullptr);
        // doublePass in the layout forces the second pass even when nothing needs it.
        if (!d.layout.doublePass && !e.needsSecondPass()) {
            d.document = e.takeDocument();
            d.document.title = d.layout.name;
            return true;
        }
        const QHash<int, int> totals = e.runTotals();
        // The history is matched by aggregate index, which both passes share because they compile
        // the same layout in the same order.
        const AggHistory history = e.history();
        Engine second(d, ++runCounter);
        // The layout compiled a moment ago, so the result is not checked again.
        second.compile(&error);
        second.run(&totals, &history);
        d.document = second.takeDocument();
    }
    d.document.title = d.layout.name;
    return true;
}

} // namespace qrep
