/*
 * Fills <#name> markers in a .docx template from records of values, and reads back body text and
 * marker names. The template is opened as a zip, and each Word part is parsed with pugixml. Every
 * w:p paragraph is gathered, and the w:t texts of each paragraph are joined so that a marker split
 * across runs still matches. With several records, the body's blocks move into a pattern document,
 * and one filled copy per record is inserted before the section properties. Changed parts go to
 * rewriteZip.
 */
#include "platform/office/docxmerge.h"

#include "platform/office/csv.h"
#include "platform/office/zipfile.h"

#include <QFile>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <sstream>

namespace qoffice {

namespace {

// Compiled once and shared by merging and marker listing. Names are ASCII letters, digits and
// underscores: "<#cus_name>" captures "cus_name", but "<#cus name>" is no marker.
const QRegularExpression &markerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<#([A-Za-z0-9_]+)>"));
    return pattern;
}

// Only these parts are parsed and searched for markers, such as word/header2.xml or
// word/footnotes.xml. The anchors reject names like word/header1.xml.rels.
bool isWordPart(const QString &name)
{
    static const QRegularExpression part(
        QStringLiteral("^word/(document|header[0-9]*|footer[0-9]*|footnotes|endnotes)\\.xml$"));
    return part.match(name).hasMatch();
}

// Drops every character below U+0020 except tab and newline, so "a\r\nb" becomes "a\nb", which
// later gives two lines.
QString cleanValue(const QString &value)
{
    // XML cannot carry most control characters; keep tabs and line breaks.
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n')
            out += c;
        else if (c == u'\r')
            continue;
    }
    return out;
}

// The walks below go through the tree by its parent and sibling links, not
// by recursion: a document may nest elements tens of thousands deep.

// The next element after `node` in document order within `root`; with
// `skipChildren` the walk steps over what `node` holds.
pugi::xml_node nextElement(pugi::xml_node node, pugi::xml_node root, bool skipChildren = false)
{
    if (!skipChildren) {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                return child;
        }
    }
    // Otherwise the walk climbs to the nearest following element sibling of the node or of an
    // ancestor. It stops at `root`, so it never leaves that subtree and ends with a null node.
    for (; node && node != root; node = node.parent()) {
        for (pugi::xml_node next = node.next_sibling(); next; next = next.next_sibling()) {
            if (next.type() == pugi::node_element)
                return next;
        }
    }
    return {};
}

// Removes `node` and all it holds. The library frees a subtree by
// recursion, so the deepest nodes go first, one at a time.
void removeSubtree(pugi::xml_node node)
{
    // Each pass descends to a leaf, removes it and resumes at the parent, ending once `node` has
    // no children left. `node` must have a parent.
    for (pugi::xml_node at = node;;) {
        while (at.first_child())
            at = at.first_child();
        if (at == node)
            break;
        pugi::xml_node parent = at.parent();
        parent.remove_child(at);
        at = parent;
    }
    node.parent().remove_child(node);
}

void collectTexts(pugi::xml_node paragraph, QList<pugi::xml_node> *texts)
{
    // Children of a nested w:p are skipped because replaceMarkers gathers that paragraph
    // separately. Children of w:t are skipped because they hold only text.
    for (pugi::xml_node n = nextElement(paragraph, paragraph); n;) {
        const std::string_view name = n.name();
        if (name == "w:t")
            texts->append(n);
        // A paragraph inside (a text box) is handled on its own.
        n = nextElement(n, paragraph, name == "w:p" || name == "w:t");
    }
}

void setText(pugi::xml_node t, const QString &text)
{
    // The first line goes into the text node itself; further lines follow it
    // in the same run, each after a line break.
    const QStringList lines = text.split(u'\n');
    t.text().set(lines.first().toUtf8().constData());
    // "preserve" keeps leading and trailing spaces of the value.
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
    pugi::xml_node after = t;
    // For example, "A\nB" leaves "A" in `t` and inserts <w:br/><w:t>B</w:t> after it. `after`
    // advances so that the lines keep their order.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        pugi::xml_node br = t.parent().insert_child_after("w:br", after);
        pugi::xml_node nt = t.parent().insert_child_after("w:t", br);
        nt.append_attribute("xml:space") = "preserve";
        nt.text().set(lines.at(i).toUtf8().constData());
        after = nt;
    }
}

int replaceInParagraph(pugi::xml_node paragraph, const QHash<QString, QString> &values)
{
    QList<pugi::xml_node> nodes;
    collectTexts(paragraph, &nodes);
    if (nodes.isEmpty())
        return 0;
    // `whole` is the paragraph's joined text, and starts[i] is node i's offset in it, so a match
    // position maps back to the nodes it spans.
    QStringList texts;
    QList<qsizetype> starts;
    QString whole;
    for (pugi::xml_node t : nodes) {
        starts.append(whole.size());
        texts.append(QString::fromUtf8(t.text().get()));
        whole += texts.last();
    }
    if (!whole.contains(QStringLiteral("<#")))
        return 0;

    QList<QRegularExpressionMatch> matches;
    for (auto it = markerPattern().globalMatch(whole); it.hasNext();) {
        QRegularExpressionMatch m = it.next();
        // Lookup uses the lowercased name, which matches normalised(). Unknown markers stay in the
        // text untouched.
        if (values.contains(m.captured(1).toLower()))
            matches.append(m);
    }
    // Back to front, so that the places of earlier markers stay valid.
    QList<bool> changed(nodes.size(), false);
    for (qsizetype k = matches.size() - 1; k >= 0; --k) {
        const QRegularExpressionMatch &m = matches.at(k);
        const qsizetype begin = m.capturedStart();
        const qsizetype end = m.capturedEnd();
        const QString value = values.value(m.captured(1).toLower());
        bool placed = false;
        // Every node overlapping the match loses its share of the marker, and only the first one
        // gets the value. For texts "Dear <#cu" and "s_name>," (starts 0 and 9), the match covers
        // 5..16. Node 0 replaces 5..9 with the value, and node 1 removes 0..7, leaving ",".
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const qsizetype s = starts.at(i);
            const qsizetype e = s + texts.at(i).size();
            if (e <= begin || s >= end)
                continue;
            const qsizetype from = qMax(begin, s) - s;
            const qsizetype to = qMin(end, e) - s;
            texts[i].replace(from, to - from, placed ? QString() : value);
            placed = true;
            changed[i] = true;
        }
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (changed.at(i))
            setText(nodes.at(i), texts.at(i));
    }
    return int(matches.size());
}

void replaceMarkers(pugi::xml_node root, const QHash<QString, QString> &values)
{
    // Paragraphs first gathered: replacing adds nodes to the tree.
    QList<pugi::xml_node> paragraphs;
    // A document node is no element, so the walk starts below it. An element root, such as a
    // copied block, is checked itself, because it may be a w:p.
    for (pugi::xml_node n = root.type() == pugi::node_element ? root : nextElement(root, root); n;
         n = nextElement(n, root)) {
        if (std::string_view(n.name()) == "w:p")
            paragraphs.append(n);
    }
    for (pugi::xml_node p : paragraphs)
        replaceInParagraph(p, values);
}

// Keys are lowercased for case-free lookup. If two keys differ only by case, which one survives
// depends on QHash iteration order.
QHash<QString, QString> normalised(const MergeRecord &record)
{
    QHash<QString, QString> values;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        values.insert(it.key().toLower(), cleanValue(it.value()));
    return values;
}

QByteArray saveXml(const pugi::xml_document &doc)
{
    std::ostringstream out;
    // format_raw adds no indentation or newlines, so whitespace in w:t stays as parsed.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Empty when the part was read; else why not, in the user's words.
QString loadXml(const detail::ZipReader &zip, const QString &name, pugi::xml_document *doc)
{
    QByteArray data;
    const auto status = zip.read(name, &data, detail::kDocumentPartLimit);
    if (status != detail::ZipReader::ReadStatus::Ok)
        return detail::ZipReader::reason(status, name, detail::kDocumentPartLimit);
    // parse_ws_pcdata keeps whitespace-only text, such as a w:t holding one space.
    if (!doc->load_buffer(data.constData(), size_t(data.size()),
                          pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata))
        return QStringLiteral("%1 內容損壞").arg(name);
    return {};
}

Result openTemplate(const QString &path, detail::ZipReader *zip)
{
    // Any zip open failure, or a zip without word/document.xml, is reported as not a Word
    // document. The reader's own reason is discarded.
    if (!QFile::exists(path))
        return Result::failure(openFailedMessage(path, QStringLiteral("檔案不存在")));
    QString reason;
    if (!zip->open(path, &reason) || !zip->contains(QStringLiteral("word/document.xml")))
        return Result::failure(openFailedMessage(path, QStringLiteral("不是 Word 文件 (.docx)")));
    return Result::success();
}

Result mergeParts(const QString &templatePath, const QString &outputPath, const QList<MergeRecord> &records,
                  const Progress &progress)
{
    detail::ZipReader zip;
    Result result = openTemplate(templatePath, &zip);
    if (!result)
        return result;
    // Headers, footers and notes take the first record. With no records, this is an empty hash, so
    // nothing is replaced and the body is written once.
    const QHash<QString, QString> first = normalised(records.isEmpty() ? MergeRecord() : records.first());
    QMap<QString, QByteArray> replaced;
    const QString damaged = QStringLiteral("範本內容損壞");

    for (const QString &name : zip.names()) {
        if (!isWordPart(name) || name == u"word/document.xml")
            continue;
        pugi::xml_document doc;
        if (const QString why = loadXml(zip, name, &doc); !why.isEmpty())
            return Result::failure(openFailedMessage(templatePath, why));
        replaceMarkers(doc, first);
        replaced.insert(name, saveXml(doc));
    }

    pugi::xml_document doc;
    if (const QString why = loadXml(zip, QStringLiteral("word/document.xml"), &doc); !why.isEmpty())
        return Result::failure(openFailedMessage(templatePath, why));
    pugi::xml_node body = doc.child("w:document").child("w:body");
    if (!body)
        return Result::failure(openFailedMessage(templatePath, damaged));

    if (records.size() <= 1) {
        replaceMarkers(body, first);
        if (progress && !progress(1, 1))
            return Result::stopped();
    } else {
        // The body's blocks, without the closing section properties, are
        // repeated once per record.
        QList<pugi::xml_node> blocks;
        pugi::xml_node sectPr = body.child("w:sectPr");
        for (pugi::xml_node child : body.children()) {
            if (child != sectPr)
                blocks.append(child);
        }
        // Copy, then remove: the body keeps only w:sectPr (if any), so per-record copies land in
        // front of it.
        pugi::xml_document pattern;
        for (pugi::xml_node block : blocks) {
            pattern.append_copy(block);
            removeSubtree(block);
        }
        // New drawing ids start above the largest id in use, counting the pattern too. If the
        // largest id is 7, the second record's first drawing gets 8.
        unsigned drawingId = 0;
        for (pugi::xpath_node n : doc.select_nodes("//wp:docPr"))
            drawingId = qMax(drawingId, n.node().attribute("id").as_uint());
        for (pugi::xpath_node n : pattern.select_nodes("//wp:docPr"))
            drawingId = qMax(drawingId, n.node().attribute("id").as_uint());
        const int total = int(records.size());
        for (int i = 0; i < total; ++i) {
            if (i > 0) {
                // From the second record on, a paragraph holding a page-break run comes first.
                pugi::xml_node p = sectPr ? body.insert_child_before("w:p", sectPr) : body.append_child("w:p");
                p.append_child("w:r").append_child("w:br").append_attribute("w:type") = "page";
            }
            const QHash<QString, QString> values = normalised(records.at(i));
            for (pugi::xml_node block : pattern.children()) {
                pugi::xml_node copy = sectPr ? body.insert_copy_before(block, sectPr) : body.append_copy(block);
                replaceMarkers(copy, values);
                if (i == 0)
                    continue;
                // Drawings need ids of their own, and bookmark names and
                // paragraph ids may not repeat: later copies renumber the
                // first and drop the others.
                for (pugi::xpath_node n : copy.select_nodes("descendant-or-self::wp:docPr"))
                    n.node().attribute("id").set_value(++drawingId);
                for (pugi::xpath_node n : copy.select_nodes("descendant-or-self::*[@w14:paraId or @w14:textId]")) {
                    n.node().remove_attribute("w14:paraId");
                    n.node().remove_attribute("w14:textId");
                }
                // Last, since the copy itself may be a bookmark end.
                for (pugi::xpath_node n :
                     copy.select_nodes("descendant-or-self::w:bookmarkStart | descendant-or-self::w:bookmarkEnd"))
                    removeSubtree(n.node());
            }
            // Stopping returns before rewriteZip, so no output is written.
            if (progress && !progress(i + 1, total))
                return Result::stopped();
        }
    }
    replaced.insert(QStringLiteral("word/document.xml"), saveXml(doc));

    QString error;
    if (!detail::rewriteZip(templatePath, outputPath, replaced, {}, &error))
        return Result::failure(QStringLiteral("無法寫入檔案 %1\n%2").arg(outputPath, error));
    return Result::success();
}

void paragraphTexts(pugi::xml_node root, QStringList *lines)
{
    // Every w:p becomes one line of its own w:t texts. A nested paragraph gets a separate line,
    // and its text is left out of its outer paragraph's line.
    for (pugi::xml_node n = nextElement(root, root); n; n = nextElement(n, root)) {
        if (std::string_view(n.name()) != "w:p")
            continue;
        QList<pugi::xml_node> texts;
        collectTexts(n, &texts);
        QString line;
        for (pugi::xml_node t : texts)
            line += QString::fromUtf8(t.text().get());
        lines->append(line);
    }
}

} // namespace

Result mergeDocx(const QString &templatePath, const QString &outputPath, const MergeRecord &record)
{
    return mergeParts(templatePath, outputPath, {record}, {});
}

Result mergeDocxRecords(const QString &templatePath, const QString &outputPath, const QList<MergeRecord> &records,
                        const Progress &progress)
{
    return mergeParts(templatePath, outputPath, records, progress);
}

Result docxText(const QString &path, QString *text)
{
    detail::ZipReader zip;
    Result result = openTemplate(path, &zip);
    if (!result)
        return result;
    pugi::xml_document doc;
    if (const QString why = loadXml(zip, QStringLiteral("word/document.xml"), &doc); !why.isEmpty())
        return Result::failure(openFailedMessage(path, why));
    QStringList lines;
    // A missing body gives empty text rather than failure, since a walk from a null node ends at
    // once.
    paragraphTexts(doc.child("w:document").child("w:body"), &lines);
    *text = lines.join(u'\n');
    return result;
}

// Names keep their written case and repeat once per occurrence, across every Word part including
// the body.
Result docxMarkers(const QString &path, QStringList *names)
{
    detail::ZipReader zip;
    Result result = openTemplate(path, &zip);
    if (!result)
        return result;
    // Cleared first, so a failure part way through leaves only the names found so far.
    names->clear();
    for (const QString &name : zip.names()) {
        if (!isWordPart(name))
            continue;
        pugi::xml_document doc;
        if (const QString why = loadXml(zip, name, &doc); !why.isEmpty())
            return Result::failure(openFailedMessage(path, why));
        QStringList lines;
        paragraphTexts(doc, &lines);
        for (const QString &line : lines) {
            for (auto it = markerPattern().globalMatch(line); it.hasNext();)
                names->append(it.next().captured(1));
        }
    }
    return result;
}

// For example, "  a/b:c  " becomes "a_b_c", and "", "." and ".." become "_".
QString safeFileName(const QString &name)
{
    QString out;
    for (QChar c : name.trimmed()) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += u'_';
        else
            out += c;
    }
    if (out.isEmpty() || out == u"." || out == u"..")
        out = QStringLiteral("_");
    return out;
}

} // namespace qoffice
