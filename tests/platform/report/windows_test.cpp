/*
 * Drives the report preview and designer windows as a user would, through their public calls and
 * mouse events sent straight to the canvas, then checks the layouts and rendered documents they
 * leave behind. Most tests start from the shared kLayout text, either handed to a Report or saved
 * to a temporary file for a DesignerWindow. A qui::MessageScript catches message boxes and modal
 * dialogs, so a test can answer them or inspect the dialog and reject it. The save-file dialog is
 * swapped for a hook that must be reset before the test ends.
 */
#include "reporttest.h"

#include "platform/report/designer.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {

// A 210 by 148 mm page with 10 mm margins and three bands: header H (index 0), masterData D fed by
// dataset "t" (index 1) and footer F (index 2). Tests address these by index, as in objectRect(1,
// 0). The Item field starts at x 10, y 1, 40 by 6 mm, the rect undo must return to. The report
// name "moved" gives the suggested export name "moved.pdf".
const char *kLayout = R"(<report name="moved">
  <page width="210" height="148" left="10" top="10" right="10" bottom="10"/>
  <band type="pageHeader" name="H" height="20">
    <text name="Title" x="0" y="2" w="60" h="8" size="12">出貨明細</text>
  </band>
  <band type="masterData" name="D" height="8" dataset="t">
    <text name="Item" x="10" y="1" w="40" h="6">[item_no]</text>
  </band>
  <band type="pageFooter" name="F" height="6">
    <text name="PageNo" x="0" y="0" w="60" h="6">[Page#]/[TotalPages#]</text>
  </band>
</report>)";

// A one-column "item_no" table holding P1 to Pn; n of 0 gives no rows.
std::shared_ptr<qrep::TableSource> rows(int n)
{
    QList<QVariantList> r;
    for (int i = 1; i <= n; ++i)
        r.append(QVariantList{QStringLiteral("P%1").arg(i)});
    return reptest::table({"item_no"}, r);
}

// The event goes through sendEvent, so it is handled before this returns, with no event loop. The
// changed button is NoButton for a move and LeftButton for a press or release, while `buttons` is
// the state after the event; a release therefore passes NoButton.
void mouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(ReportPreview, PagesZoomAndExport)
{
    qrep::Report rep;
    rep.setLayout(reptest::layout(kLayout));
    rep.addSource(QStringLiteral("t"), rows(30)); // 102 mm of rows at 8 mm: 12 a page
    ASSERT_TRUE(rep.prepare());
    // 30 rows at 12 a page fill pages of 12, 12 and 6 rows.
    ASSERT_EQ(rep.pageCount(), 3);
    qrep::PreviewWindow w(rep);
    w.show();
    EXPECT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.currentPage(), 0);
    w.setCurrentPage(2);
    EXPECT_EQ(w.currentPage(), 2);
    w.setCurrentPage(9); // past the end stays on the last page
    EXPECT_EQ(w.currentPage(), 2);
    // A negative page is held at the first one.
    w.setCurrentPage(-1);
    EXPECT_EQ(w.currentPage(), 0);

    EXPECT_TRUE(w.find(QStringLiteral("P14"))); // the second page holds rows 13 to 24
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_TRUE(w.find(QStringLiteral("P2"))); // from the next page on, wrapping round: P25
    EXPECT_EQ(w.currentPage(), 2);
    // A miss returns false and leaves the current page where it was.
    EXPECT_FALSE(w.find(QStringLiteral("P99")));
    EXPECT_EQ(w.currentPage(), 2);

    w.setZoom(1.0);
    const int width100 = w.pageView()->width();
    w.setZoom(2.0);
    EXPECT_NEAR(w.zoom(), 2.0, 1e-9);
    // Only the page view's width less 24 pixels is expected to scale with zoom, so doubling the
    // zoom doubles that remainder, within 2 pixels for rounding.
    EXPECT_NEAR(w.pageView()->width() - 24, 2 * (width100 - 24), 2);
    // Fitting the whole 148 mm page into the view needs less than 200%.
    w.zoomToPage();
    EXPECT_LT(w.zoom(), 2.0);

    QTemporaryDir dir;
    // The hook replaces any save-file dialog: it checks that the filter offers pdf and that the
    // suggested name comes from the layout name, and answers with a path in the temporary
    // directory.
    qrep::setSaveFileHook([&](QWidget *, const QString &suggested, const QString &filter) {
        EXPECT_TRUE(filter.contains(QStringLiteral("pdf")));
        EXPECT_EQ(suggested, QStringLiteral("moved.pdf"));
        return dir.filePath(QStringLiteral("p.pdf"));
    });
    // An .xlsx target is exported and the file is written.
    EXPECT_TRUE(w.exportTo(dir.filePath(QStringLiteral("p.xlsx"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.xlsx"))));
    qui::MessageScript script;
    // A .doc target is refused with exactly one message box, which the script captures instead of
    // showing.
    EXPECT_FALSE(w.exportTo(dir.filePath(QStringLiteral("p.doc"))));
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastCaption(), QStringLiteral("匯出"));
    // Cleared here because the lambda refers to `dir`, which goes away with this test.
    qrep::setSaveFileHook({});
}

// A landscape page opens whole in its width, at no more than its actual size.
TEST(ReportPreview, OpensWithTheWholeWidthOfALandscapePage)
{
    QString landscape = QString::fromUtf8(kLayout);
    // Only this exact attribute text is replaced, turning the page into a 297 by 210 mm landscape
    // one.
    landscape.replace(QStringLiteral("width=\"210\" height=\"148\""), QStringLiteral("width=\"297\" height=\"210\""));
    qrep::Report rep;
    rep.setLayout(reptest::layout(landscape.toUtf8().constData()));
    rep.addSource(QStringLiteral("t"), rows(3));
    ASSERT_TRUE(rep.prepare());
    qrep::PreviewWindow w(rep);
    w.show();
    auto *scroll = w.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The page must fit the viewport's width; the lower bound on zoom keeps it from passing by
    // shrinking to almost nothing.
    EXPECT_LE(w.pageView()->width(), scroll->viewport()->width());
    EXPECT_LE(w.zoom(), 1.0);
    EXPECT_GT(w.zoom(), 0.3);
}

TEST(ReportDesigner, MovesAnObjectAndSavesALayoutThatRendersIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("moved.frf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kLayout);
    }
    qrep::DesignerWindow w;
    ASSERT_TRUE(w.openLayout(path));
    w.show();
    qrep::DesignCanvas *canvas = w.canvas();
    // Converts layout millimetres to canvas pixels, so an offset of 20 * k is a 20 mm drag.
    const double k = canvas->pixelsPerMm();
    // Drag the item field 20 mm right and 1 mm down (bands 1, object 0).
    const QRectF r = canvas->objectRect(1, 0);
    const QPointF start = r.center();
    mouse(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
    EXPECT_EQ(w.selectedBand(), 1);
    EXPECT_EQ(w.selectedObject(), 0);
    // The drag goes in two steps; only where it ends counts.
    mouse(canvas, QEvent::MouseMove, start + QPointF(10 * k, 0.5 * k), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, start + QPointF(20 * k, 1 * k), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, start + QPointF(20 * k, 1 * k), Qt::NoButton);
    EXPECT_TRUE(w.isModified());
    // 10 + 20 mm across and 1 + 1 mm down, with the size left at 40 by 6.
    EXPECT_EQ(w.layout().bands[1].objects[0].rect, QRectF(30, 2, 40, 6));
    EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox *>(w.editor(QStringLiteral("x")))->value(), 30.0);

    // Resize from the bottom-right handle.
    const QRectF moved = canvas->objectRect(1, 0);
    // A press on the bottom-right corner grabs the resize handle rather than moving: width 40 + 5
    // = 45, height unchanged.
    mouse(canvas, QEvent::MouseButtonPress, moved.bottomRight(), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, moved.bottomRight() + QPointF(5 * k, 0), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, moved.bottomRight() + QPointF(5 * k, 0), Qt::NoButton);
    EXPECT_EQ(w.layout().bands[1].objects[0].rect, QRectF(30, 2, 45, 6));

    // Edit the text, font and format through the property panel.
    static_cast<QPlainTextEdit *>(w.editor(QStringLiteral("text")))->setPlainText(QStringLiteral("品號 [item_no]"));
    static_cast<QCheckBox *>(w.editor(QStringLiteral("bold")))->setChecked(true);
    static_cast<QDoubleSpinBox *>(w.editor(QStringLiteral("size")))->setValue(11);
    // Combo index 2 is stored as hAlign 2, so the entries follow the hAlign numbers.
    static_cast<QComboBox *>(w.editor(QStringLiteral("align")))->setCurrentIndex(2);
    const qrep::ReportObject &o = w.layout().bands[1].objects[0];
    EXPECT_EQ(o.text, QStringLiteral("品號 [item_no]"));
    EXPECT_TRUE(o.font.bold);
    EXPECT_EQ(o.font.size, 11);
    EXPECT_EQ(o.hAlign, 2);

    // Add a summary band with a total, remove the page footer.
    w.select(2, -1);
    w.removeSelectedBand();
    w.select(1, -1);
    // The new band goes after the selected band 1, so at index 2.
    w.addBand(qrep::BandType::ReportSummary);
    EXPECT_EQ(w.selectedBand(), 2);
    w.moveSelectedBand(-1); // and back again: the order is what ties bands together
    EXPECT_EQ(w.layout().bands[1].type, qrep::BandType::ReportSummary);
    w.moveSelectedBand(1);
    EXPECT_EQ(w.selectedBand(), 2);
    // The new text object lands in the selected summary band and becomes the object the text
    // editor edits.
    w.addObject(qrep::ObjectType::Text);
    static_cast<QPlainTextEdit *>(w.editor(QStringLiteral("text")))->setPlainText(QStringLiteral("共 [Count()] 筆"));
    ASSERT_TRUE(w.save());
    EXPECT_FALSE(w.isModified());

    qrep::Report rep;
    ASSERT_TRUE(rep.loadLayout(path)) << rep.lastError().toStdString();
    rep.addSource(QStringLiteral("t"), rows(3));
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    const qrep::RenderPage &page = rep.document().pages[0];
    // With the footer gone, the first page holds H, three D bands and the summary.
    ASSERT_EQ(page.bands.size(), 5); // header, 3 rows, summary
    const qrep::RenderItem &item = page.bands[1].items[0];
    // Rendered rects are in page coordinates, so the left margin is added to the layout x.
    EXPECT_DOUBLE_EQ(item.rect.left(), 10 + 30.0); // page margin + the new place
    EXPECT_DOUBLE_EQ(item.rect.width(), 45.0);
    EXPECT_EQ(item.text, QStringLiteral("品號 P1"));
    EXPECT_EQ(page.bands[4].items[0].text, QStringLiteral("共 3 筆"));
}

// No prepare call comes first, yet the preview shows three pages. The modal handler sees the
// PreviewWindow dialog and rejects it so showPreview returns.
TEST(ReportPreview, OpensModallyThroughTheMessageService)
{
    qrep::Report rep;
    rep.setLayout(reptest::layout(kLayout));
    rep.addSource(QStringLiteral("t"), rows(30));
    qui::MessageScript script;
    int pages = 0;
    script.onModal([&](QDialog &d) {
        auto *preview = dynamic_cast<qrep::PreviewWindow *>(&d);
        pages = preview ? preview->pageCount() : -1;
        return int(QDialog::Rejected);
    });
    rep.showPreview();
    EXPECT_EQ(pages, 3);

    QTemporaryDir dir;
    QString opened;
    script.onModal([&](QDialog &d) {
        auto *designer = dynamic_cast<qrep::DesignerWindow *>(&d);
        opened = designer ? designer->path() : QString();
        return int(QDialog::Rejected);
    });
    // The layout file does not exist; the designer still opens under the asked path.
    qrep::openDesigner(dir.filePath(QStringLiteral("plabel_5.frf")));
    EXPECT_EQ(opened, dir.filePath(QStringLiteral("plabel_5.frf")));
}

TEST(ReportDesigner, UndoStepsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("undo.frf"));
    ASSERT_TRUE(reptest::layout(kLayout).save(path));
    qrep::DesignerWindow w;
    ASSERT_TRUE(w.openLayout(path));
    w.show();
    qrep::DesignCanvas *canvas = w.canvas();
    const double k = canvas->pixelsPerMm();
    const QPointF start = canvas->objectRect(1, 0).center();
    mouse(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, start + QPointF(5 * k, 0), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, start + QPointF(10 * k, 0), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, start + QPointF(10 * k, 0), Qt::NoButton);
    w.addBand(qrep::BandType::ReportSummary);
    // Renaming the new band counts as an edit too, yet one undo below takes the rename and the
    // band away together.
    static_cast<QLineEdit *>(w.editor(QStringLiteral("bandName")))->setText(QStringLiteral("x"));
    ASSERT_EQ(w.layout().bands.size(), 4);

    EXPECT_TRUE(w.undo()); // the new band goes
    EXPECT_EQ(w.layout().bands.size(), 3);
    EXPECT_TRUE(w.undo()); // the whole drag is one step
    EXPECT_EQ(w.layout().bands[1].objects[0].rect, QRectF(10, 1, 40, 6));
    // With both steps undone nothing is left and undo reports false.
    EXPECT_FALSE(w.undo());
}

TEST(ReportDesigner, DesignsWithTheReportsDataAndReadsTheResultBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.frf"));
    ASSERT_TRUE(reptest::layout(kLayout).save(path));
    qrep::Report rep;
    ASSERT_TRUE(rep.loadLayout(path));
    // design() opens the designer with the report's own sources, so addField can find "item_name"
    // in dataset "t".
    rep.addSource(QStringLiteral("t"), reptest::table({"item_no", "item_name"}, {{"P1", "螺帽"}}));
    qui::MessageScript script;
    int previewPages = 0;
    script.onModal([&](QDialog &d) {
        auto *designer = dynamic_cast<qrep::DesignerWindow *>(&d);
        if (!designer)
            return int(QDialog::Rejected);
        designer->select(1, -1);
        EXPECT_TRUE(designer->addField(QStringLiteral("t"), QStringLiteral("item_name")));
        designer->previewHandler(designer->layout()); // the designer's preview button
        designer->save();
        return int(QDialog::Rejected);
    });
    // The preview opened from inside the designer's handler is expected to reach this second
    // handler, which records its page count.
    script.onModal([&](QDialog &d) {
        auto *preview = dynamic_cast<qrep::PreviewWindow *>(&d);
        previewPages = preview ? preview->pageCount() : -1;
        return int(QDialog::Rejected);
    });
    rep.design();
    EXPECT_EQ(previewPages, 1);
    // Preparing after design() renders the layout the designer saved to list.frf, with the added
    // field.
    ASSERT_TRUE(rep.prepare());
    EXPECT_EQ(reptest::texts(rep.document().pages[0], QStringLiteral("D")), (QStringList{"P1", "螺帽"}));
    const qrep::RenderItem &added = rep.document().pages[0].bands[1].items[1];
    // The item field ends at 10 + 40 = 50 mm, so the new one starts there, plus the 10 mm margin.
    EXPECT_DOUBLE_EQ(added.rect.left(), 10 + 50.0); // placed after the item field
}

TEST(ReportDesigner, AsksBeforeLosingChangesAndStartsNewFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.frf"));
    qrep::DesignerWindow w;
    // A missing file opens as an empty layout that will be saved under that path.
    ASSERT_TRUE(w.openLayout(path)); // not there yet: an empty layout under that name
    EXPECT_TRUE(w.layout().bands.isEmpty());
    w.addBand(qrep::BandType::MasterData);
    qui::MessageScript script;
    w.reject(); // unanswered: the default, Cancel, keeps the designer open
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastText(), QStringLiteral("報表格式已修改, 是否存檔?"));
    EXPECT_FALSE(QFile::exists(path));
    // With Yes queued, the next reject saves before closing, creating the file.
    script.answer(QMessageBox::Yes);
    w.reject();
    EXPECT_TRUE(QFile::exists(path));
    qrep::Layout saved;
    ASSERT_TRUE(saved.load(path));
    EXPECT_EQ(saved.bands.size(), 1);

    // A file that is not a layout is refused and nothing is lost.
    const QString junk = dir.filePath(QStringLiteral("junk.frf"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a layout");
    f.close();
    // Clears the earlier message so the count below sees only the refusal.
    script.clear();
    EXPECT_FALSE(w.openLayout(junk));
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("報表格式檔有誤")));
    // A refused file keeps the path of the layout already open.
    EXPECT_EQ(w.path(), path);
}

} // namespace

namespace {

// The title of a window opens the designer on its layout file even before
// that file exists: the designer starts from the layout the report holds
// (the letterhead's built-in one) and saves it under the asked name.
TEST(ReportDesigner, MissingFileStartsFromTheHeldLayout)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("stock1.frf"));
    ASSERT_TRUE(reptest::layout(kLayout).save(other));
    const QString comp = dir.filePath(QStringLiteral("comp.fr3"));
    qrep::Report rep;
    ASSERT_TRUE(rep.loadLayout(other));
    // The held layout, named "comp", replaces the one loaded from stock1.frf.
    rep.setLayout(qrep::letterheadLayout());
    // Written as the windows write it, with backslashes.
    QString asked = comp;
    asked.replace(u'/', u'\\');
    // The asked file does not exist, so loading fails and the held layout stays.
    EXPECT_FALSE(rep.loadLayout(asked));
    EXPECT_EQ(rep.layout().name, QStringLiteral("comp")); // still the built-in one
    qui::MessageScript script;
    QString opened;
    int objects = -1;
    script.onModal([&](QDialog &d) {
        auto *designer = dynamic_cast<qrep::DesignerWindow *>(&d);
        if (!designer)
            return int(QDialog::Rejected);
        opened = designer->path();
        objects = designer->layout().bands.isEmpty() ? 0 : int(designer->layout().bands[0].objects.size());
        designer->save();
        return int(QDialog::Rejected);
    });
    rep.design();
    // The designer's path is the asked one with forward slashes, not stock1.frf.
    EXPECT_EQ(opened, comp); // not the file loaded before
    // The letterhead's first band holds three objects.
    EXPECT_EQ(objects, 3);
    ASSERT_TRUE(QFile::exists(comp));
    EXPECT_EQ(rep.layoutPath(), comp);
    qrep::Layout saved;
    // The saved file reads back through the backslash form as well.
    ASSERT_TRUE(saved.load(asked));
    EXPECT_EQ(saved.page, qrep::letterheadLayout().page);
}

} // namespace
