/*
 * A report layout designer: a dialog holds a Layout of bands, each with report objects, and shows
 * it three ways: a tree of bands and objects, a DesignCanvas that draws them to scale and lets
 * mouse and keys move and resize them, and two forms of property editors looked up by key. Every
 * edit path (canvas drag, keys, toolbar, editors) writes straight into the window's Layout, calls
 * changed() to mark it modified and recordStep() to push the previous XML snapshot onto the undo
 * list, then refreshes the tree, canvas size and editors. The m_loading flag is raised while the
 * tree or editors are filled from code, so their change signals do not feed back into select() or
 * applyEditors(). Selection is a pair of indices (band, object); -1 means none, and object -1 with
 * a valid band means the band itself.
 */
#include "platform/report/designer.h"
#include "platform/report/export.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/ui/messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qrep {

namespace {

// Indexed by int(BandType); the add-band menu in buildUi also walks this array from 0 up to
// SubdetailData, so its order must follow the enum's.
const char *const kBandCaptions[] = {"報表標題", "報表總結", "頁首",   "頁尾",   "欄位標題", "群組首",
                                     "群組尾",   "資料首",   "資料尾", "主資料", "明細資料", "次明細資料"};

// Caption used by both the tree and the canvas: the type caption, then the name, the dataset in
// parentheses and the condition after a colon, each added only when non-empty.
QString bandCaption(const Band &b)
{
    QString s = QString::fromUtf8(kBandCaptions[int(b.type)]);
    if (!b.name.isEmpty())
        s += QStringLiteral(" ") + b.name;
    if (!b.dataset.isEmpty())
        s += QStringLiteral(" (") + b.dataset + u')';
    if (!b.condition.isEmpty())
        s += QStringLiteral(" : ") + b.condition;
    return s;
}

QString objectCaption(const ReportObject &o)
{
    // Indexed by int(ObjectType), so the order must follow that enum.
    static const char *const kinds[] = {"文字", "線", "框", "圖片", "條碼", "圖表"};
    QString s = QString::fromUtf8(kinds[int(o.type)]);
    if (!o.name.isEmpty())
        s += u' ' + o.name;
    // Text objects also show up to their first 30 characters of content, so fields are
    // recognisable in the tree.
    if (o.type == ObjectType::Text && !o.text.isEmpty())
        s += QStringLiteral(": ") + o.text.left(30);
    return s;
}

double snap(double mm)
{
    return std::round(mm * 2) / 2; // half-millimetre grid
}

} // namespace

// ---------------------------------------------------------------- canvas

DesignCanvas::DesignCanvas(DesignerWindow &owner) : m_owner(owner)
{
    // Mouse tracking delivers moves with no button held, so mouseMoveEvent can restore the arrow
    // cursor outside a drag.
    setMouseTracking(true);
    // Click focus lets the arrow and Delete keys reach keyPressEvent once the canvas has been
    // clicked.
    setFocusPolicy(Qt::ClickFocus);
    relayout();
}

// Sizes the widget to hold every band stacked vertically: 10 px of top padding, then for each band
// a caption strip of kCaption px, the band's height in mm times m_scale and a 4 px gap, plus 40 px
// spare below; the width is the scaled page width plus kLeft on both sides. The scroll area sizes
// from this, so it must run whenever bands are added, removed, reordered or change height.
void DesignCanvas::relayout()
{
    const Layout &l = m_owner.layout();
    double h = 10;
    for (const Band &b : l.bands)
        h += kCaption + b.height * m_scale + 4;
    setMinimumSize(int(kLeft * 2 + l.page.width * m_scale), int(h) + 40);
    resize(minimumSize());
    update();
}

// Walks the same stacking as relayout and returns the body below the caption strip; an index past
// the last band yields an empty QRectF. Any change to the spacing here must be mirrored in
// relayout.
QRectF DesignCanvas::bandRect(int band) const
{
    const Layout &l = m_owner.layout();
    double y = 10;
    for (int i = 0; i < l.bands.size(); ++i) {
        const double h = l.bands[i].height * m_scale;
        if (i == band)
            return QRectF(kLeft, y + kCaption, l.page.width * m_scale, h);
        y += kCaption + h + 4;
    }
    return QRectF();
}

// Maps an object's millimetre rectangle into canvas pixels. Out-of-range indices give an empty
// rectangle. Width and height are floored at 2 px so zero-height lines and zero-size objects can
// still be seen and clicked; for example page.left 10, x 5 and m_scale 4 place the object 60 px
// right of the band body's left edge.
QRectF DesignCanvas::objectRect(int band, int object) const
{
    const Layout &l = m_owner.layout();
    if (band < 0 || band >= l.bands.size() || object < 0 || object >= l.bands[band].objects.size())
        return QRectF();
    const QRectF br = bandRect(band);
    const QRectF r = l.bands[band].objects[object].rect;
    // The page's left margin is part of the strip, as on paper.
    return QRectF(br.left() + (l.page.left + r.x()) * m_scale, br.top() + r.y() * m_scale,
                  std::max(2.0, r.width() * m_scale), std::max(2.0, r.height() * m_scale));
}

QPointF DesignCanvas::objectPos(int band, int object) const
{
    return objectRect(band, object).topLeft();
}

// Paints each band's caption strip, blue when the band itself is selected and orange otherwise,
// then the white body with dotted outline and dotted margin lines, then its objects in list order
// so later ones lie on top, then the selection frame.
void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xd0, 0xd0, 0xd0));
    const Layout &l = m_owner.layout();
    for (int b = 0; b < l.bands.size(); ++b) {
        const QRectF body = bandRect(b);
        const QRectF caption(body.left(), body.top() - kCaption, body.width(), kCaption);
        p.setFont(font());
        p.fillRect(caption, b == m_owner.selectedBand() && m_owner.selectedObject() < 0 ? QColor(0x9c, 0xc3, 0xe6)
                                                                                        : QColor(0xf0, 0xca, 0xa6));
        p.setPen(Qt::black);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaption(l.bands[b]));
        p.fillRect(body, Qt::white);
        // A pen width of 0 is Qt's cosmetic pen, always one device pixel wide.
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 0, Qt::DotLine));
        p.drawRect(body);
        const double marginX = body.left() + l.page.left * m_scale;
        const double marginR = body.right() - l.page.right * m_scale;
        p.drawLine(QPointF(marginX, body.top()), QPointF(marginX, body.bottom()));
        p.drawLine(QPointF(marginR, body.top()), QPointF(marginR, body.bottom()));
        for (int o = 0; o < l.bands[b].objects.size(); ++o) {
            const ReportObject &obj = l.bands[b].objects[o];
            const QRectF r = objectRect(b, o);
            p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0, Qt::DashLine));
            switch (obj.type) {
            // Lines run from the top-left corner by the unclamped scaled width and height, so a
            // line of height 0 stays horizontal instead of taking objectRect's 2 px minimum.
            case ObjectType::Line:
                p.setPen(QPen(obj.color, 1));
                p.drawLine(QPointF(r.left(), r.top()),
                           QPointF(r.left() + obj.rect.width() * m_scale, r.top() + obj.rect.height() * m_scale));
                break;
            default: {
                if (obj.fill.isValid())
                    p.fillRect(r, obj.fill);
                p.drawRect(r);
                QFont f;
                f.setFamilies(fontFamilies(obj.font.family));
                // Scales the font size by 25.4/72 and by m_scale so on-screen text tracks the
                // zoom, never smaller than 6 px.
                f.setPixelSize(std::max(6, int(obj.font.size / 72 * 25.4 * m_scale)));
                f.setBold(obj.font.bold);
                p.setFont(f);
                // Only text objects use their own colour; the other kinds draw a blue-grey
                // placeholder label naming what they show.
                p.setPen(obj.type == ObjectType::Text ? obj.color : QColor(0x30, 0x30, 0x90));
                QString label = obj.text;
                if (obj.type == ObjectType::Barcode)
                    label = QStringLiteral("條碼 ") + obj.symbology + u' ' + obj.text;
                else if (obj.type == ObjectType::Picture)
                    label = QStringLiteral("圖片 ") + (obj.file.isEmpty() ? obj.text : obj.file);
                else if (obj.type == ObjectType::Chart)
                    label = QStringLiteral("圖表 ") + obj.chartSource;
                // hAlign 0, 1 and 2 map to left, centre and right, the same order as the align
                // combo's items.
                int flags = obj.hAlign == 1 ? Qt::AlignHCenter : (obj.hAlign == 2 ? Qt::AlignRight : Qt::AlignLeft);
                flags |= Qt::AlignVCenter;
                if (obj.wordWrap)
                    flags |= Qt::TextWordWrap;
                p.drawText(r.adjusted(1, 0, -1, 0), flags, label);
                break;
            }
            }
            // The 7 px square at the bottom-right corner is the resize handle that mousePressEvent
            // hit-tests with a slightly larger 9 px box.
            if (b == m_owner.selectedBand() && o == m_owner.selectedObject()) {
                p.setPen(QPen(Qt::blue, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(-1, -1, 1, 1));
                p.fillRect(QRectF(r.right() - 3, r.bottom() - 3, 7, 7), Qt::blue);
            }
        }
    }
}

// Hit-tests in priority order: objects from the topmost down, then a band's bottom edge within 3
// px (starts a height drag), then its caption or body (selects the band), else clears the
// selection. The press position and starting rectangle or height are stored so mouseMoveEvent
// works from the start values rather than accumulating deltas.
void DesignCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Layout &l = m_owner.layout();
    const QPointF pos = e->position();
    m_drag = Drag::None;
    // Objects drawn last lie on top: test them first.
    for (int b = int(l.bands.size()) - 1; b >= 0; --b) {
        for (int o = int(l.bands[b].objects.size()) - 1; o >= 0; --o) {
            const QRectF r = objectRect(b, o);
            const QRectF handle(r.right() - 4, r.bottom() - 4, 9, 9);
            // The handle is tested before the body, and the body is widened by 2 px on each side
            // so thin lines can still be grabbed.
            if (handle.contains(pos) || r.adjusted(-2, -2, 2, 2).contains(pos)) {
                m_owner.select(b, o);
                m_drag = handle.contains(pos) ? Drag::Resize : Drag::Move;
                m_pressPos = pos;
                m_startRect = l.bands[b].objects[o].rect;
                return;
            }
        }
    }
    // The edge test comes before the body test because the bottom 3 px of a body would otherwise
    // just select the band.
    for (int b = 0; b < l.bands.size(); ++b) {
        const QRectF body = bandRect(b);
        if (std::abs(pos.y() - body.bottom()) <= 3 && pos.x() >= body.left() && pos.x() <= body.right()) {
            m_owner.select(b, -1);
            m_drag = Drag::BandHeight;
            m_dragBand = b;
            m_pressPos = pos;
            m_startHeight = l.bands[b].height;
            return;
        }
        if (body.adjusted(0, -kCaption, 0, 0).contains(pos)) {
            m_owner.select(b, -1);
            return;
        }
    }
    m_owner.select(-1, -1);
}

// Each move recomputes from the press point in millimetres and snaps: dragging right by 13 px at
// m_scale 4 is 3.25 mm, so a start x of 10 becomes snap(13.25)=13.5. Only changed() is called
// here; the undo step is recorded on release.
void DesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    // Outside a drag, or once the left button is no longer held, just restore the arrow cursor.
    if (m_drag == Drag::None || !(e->buttons() & Qt::LeftButton)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    Layout &l = m_owner.layout();
    const QPointF delta = (e->position() - m_pressPos) / m_scale;
    if (m_drag == Drag::BandHeight) {
        // Band height has a 1 mm floor, and relayout is needed because every band below shifts.
        l.bands[m_dragBand].height = std::max(1.0, snap(m_startHeight + delta.y()));
        relayout();
        m_owner.changed();
        return;
    }
    // The dragged object is the one select() chose on press.
    const int b = m_owner.selectedBand(), o = m_owner.selectedObject();
    if (b < 0 || o < 0)
        return;
    QRectF &r = l.bands[b].objects[o].rect;
    if (m_drag == Drag::Move) {
        // A moved object may enter the left margin but not past the page edge (x no less than
        // -page.left), and y stays at or below the band's top.
        r.moveTo(std::max(-l.page.left, snap(m_startRect.x() + delta.x())),
                 std::max(0.0, snap(m_startRect.y() + delta.y())));
    } else {
        r.setWidth(std::max(0.0, snap(m_startRect.width() + delta.x())));
        r.setHeight(std::max(0.0, snap(m_startRect.height() + delta.y())));
    }
    update();
    m_owner.changed();
}

// Keys act only when an object is selected; otherwise, and for unhandled keys, the event goes to
// QWidget so parents can use it. Each key press becomes its own undo step, unlike a drag.
void DesignCanvas::keyPressEvent(QKeyEvent *e)
{
    const int b = m_owner.selectedBand(), o = m_owner.selectedObject();
    if (b < 0 || o < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        m_owner.removeSelectedObject();
        return;
    }
    // Arrows nudge by half a millimetre; with Shift they resize.
    QPointF step;
    switch (e->key()) {
    case Qt::Key_Left:
        step = QPointF(-0.5, 0);
        break;
    case Qt::Key_Right:
        step = QPointF(0.5, 0);
        break;
    case Qt::Key_Up:
        step = QPointF(0, -0.5);
        break;
    case Qt::Key_Down:
        step = QPointF(0, 0.5);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    QRectF &r = m_owner.layout().bands[b].objects[o].rect;
    if (e->modifiers() & Qt::ShiftModifier) {
        r.setWidth(std::max(0.0, r.width() + step.x()));
        r.setHeight(std::max(0.0, r.height() + step.y()));
    } else {
        r.moveTo(r.x() + step.x(), std::max(0.0, r.y() + step.y()));
    }
    // The editors are refreshed after the step is recorded so the form shows the new position or
    // size.
    m_owner.changed();
    m_owner.recordStep();
    m_owner.syncEditors();
    update();
}

// Syncing the editors and recording one undo step only here makes a whole drag a single undo step.
void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    if (m_drag != Drag::None) {
        m_owner.syncEditors();
        m_owner.recordStep();
    }
    m_drag = Drag::None;
}

// ---------------------------------------------------------------- window

DesignerWindow::DesignerWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("報表設計"));
    resize(1100, 760);
    buildUi();
}

// Builds the toolbar, the left column (layout tree above the data-field tree), the scrolling
// canvas and the property panels; every editor created here is registered in m_editors by key.
void DesignerWindow::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    outer->addWidget(bar);
    // The file is chosen first, then confirmClose offers to save pending changes; cancelling
    // either keeps the current layout open.
    bar->addAction(QStringLiteral("開啟"), this, [this] {
        const QString p =
            QFileDialog::getOpenFileName(this, QStringLiteral("開啟報表格式"), QFileInfo(m_path).absolutePath());
        if (!p.isEmpty() && confirmClose())
            openLayout(p);
    });
    bar->addAction(QStringLiteral("儲存"), this, [this] { save(); })->setShortcut(QKeySequence::Save);
    bar->addAction(QStringLiteral("復原"), this, [this] { undo(); })->setShortcut(QKeySequence::Undo);
    bar->addAction(QStringLiteral("另存新檔"), this, [this] {
        const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("另存報表格式"), m_path);
        if (!p.isEmpty())
            saveAs(p);
    });
    bar->addSeparator();
    auto *bandButton = new QToolButton(this);
    bandButton->setText(QStringLiteral("新增區段"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    // One menu entry per band type from 0 to SubdetailData, captioned from kBandCaptions.
    for (int t = 0; t <= int(BandType::SubdetailData); ++t)
        bandMenu->addAction(QString::fromUtf8(kBandCaptions[t]), this, [this, t] { addBand(BandType(t)); });
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    bar->addAction(QStringLiteral("刪除區段"), this, [this] { removeSelectedBand(); });
    bar->addAction(QStringLiteral("區段上移"), this, [this] { moveSelectedBand(-1); });
    bar->addAction(QStringLiteral("區段下移"), this, [this] { moveSelectedBand(1); });
    bar->addSeparator();
    // Captures bar by reference, which holds only while buildUi runs; the inner lambda captures
    // just this and the type.
    auto addObj = [&](const QString &text, ObjectType t) { bar->addAction(text, this, [this, t] { addObject(t); }); };
    addObj(QStringLiteral("文字"), ObjectType::Text);
    addObj(QStringLiteral("線"), ObjectType::Line);
    addObj(QStringLiteral("框"), ObjectType::Rect);
    addObj(QStringLiteral("圖片"), ObjectType::Picture);
    addObj(QStringLiteral("條碼"), ObjectType::Barcode);
    addObj(QStringLiteral("圖表"), ObjectType::Chart);
    bar->addAction(QStringLiteral("刪除物件"), this, [this] { removeSelectedObject(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("預覽"), this, [this] {
        // A caller-supplied previewHandler takes precedence; otherwise a temporary Report built
        // from the current layout shows the preview.
        if (previewHandler) {
            previewHandler(m_layout);
            return;
        }
        Report rep;
        rep.setLayout(m_layout);
        rep.showPreview(this);
    });
    bar->addAction(QStringLiteral("離開"), this, [this] { reject(); });

    auto *split = new QSplitter(this);
    outer->addWidget(split);
    auto *left = new QSplitter(Qt::Vertical, split);
    m_tree = new QTreeWidget(left);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(200);
    // Tree items carry the band index in UserRole and the object index, or -1 for a band, in
    // UserRole+1. The m_loading check stops select() from re-entering when refreshTree or select()
    // change the current item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item || m_loading)
            return;
        select(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
    });
    m_fields = new QTreeWidget(left);
    m_fields->setHeaderLabel(QStringLiteral("資料欄位"));
    // Stays hidden until setDataFields supplies at least one source.
    m_fields->hide();
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only child items are fields; their parent's text is the source name passed to addField.
        if (item && item->parent())
            addField(item->parent()->text(0), item->text(0));
    });
    auto *scroll = new QScrollArea(split);
    // The canvas keeps a reference to this window and reads its layout and selection for every
    // paint and mouse event.
    m_canvas = new DesignCanvas(*this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *props = new QWidget(split);
    auto *propLayout = new QVBoxLayout(props);
    m_objectPanel = new QWidget(props);
    m_bandPanel = new QWidget(props);
    propLayout->addWidget(m_objectPanel);
    propLayout->addWidget(m_bandPanel);
    propLayout->addStretch();
    // Objects use the first form and bands the second; syncEditors enables each according to the
    // selection.
    auto *of = new QFormLayout(m_objectPanel);
    auto *bf = new QFormLayout(m_bandPanel);

    // Each helper registers its editor under a key that syncEditors and applyEditors use to find
    // it, so a key must be renamed in all three places. Every change signal calls applyEditors,
    // which writes the whole panel back, not only the edited field.
    auto line = [this](QFormLayout *f, const QString &key, const QString &label) {
        auto *e = new QLineEdit;
        e->setObjectName(key);
        f->addRow(label, e);
        m_editors.insert(key, e);
        // textEdited fires only on user typing, so setText from syncEditors does not trigger a
        // write-back.
        connect(e, &QLineEdit::textEdited, this, [this] { applyEditors(); });
        return e;
    };
    auto number = [this](QFormLayout *f, const QString &key, const QString &label, double lo, double hi) {
        auto *e = new QDoubleSpinBox;
        e->setObjectName(key);
        e->setRange(lo, hi);
        e->setDecimals(2);
        e->setSingleStep(0.5);
        f->addRow(label, e);
        m_editors.insert(key, e);
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { applyEditors(); });
        return e;
    };
    auto check = [this](QFormLayout *f, const QString &key, const QString &label) {
        auto *e = new QCheckBox(label);
        e->setObjectName(key);
        f->addRow(QString(), e);
        m_editors.insert(key, e);
        connect(e, &QCheckBox::toggled, this, [this] { applyEditors(); });
        return e;
    };
    auto combo = [this](QFormLayout *f, const QString &key, const QString &label, const QStringList &items,
                        bool editable = false) {
        auto *e = new QComboBox;
        e->setObjectName(key);
        e->addItems(items);
        e->setEditable(editable);
        f->addRow(label, e);
        m_editors.insert(key, e);
        connect(e, &QComboBox::currentTextChanged, this, [this] { applyEditors(); });
        return e;
    };
    line(of, QStringLiteral("name"), QStringLiteral("名稱"));
    auto *text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("text"));
    text->setMaximumHeight(80);
    of->addRow(QStringLiteral("內容"), text);
    m_editors.insert(QStringLiteral("text"), text);
    connect(text, &QPlainTextEdit::textChanged, this, [this] { applyEditors(); });
    // x may go down to -100 so an object can sit in the page's left margin, as canvas dragging
    // allows.
    number(of, QStringLiteral("x"), QStringLiteral("左 (mm)"), -100, 2000);
    number(of, QStringLiteral("y"), QStringLiteral("上 (mm)"), 0, 2000);
    number(of, QStringLiteral("w"), QStringLiteral("寬 (mm)"), 0, 2000);
    number(of, QStringLiteral("h"), QStringLiteral("高 (mm)"), 0, 2000);
    // The empty first entry stands for no family; the combo is editable so a family missing on
    // this machine can still be shown and typed.
    QStringList families = {QString()};
    families += QFontDatabase::families();
    combo(of, QStringLiteral("font"), QStringLiteral("字型"), families, true);
    number(of, QStringLiteral("size"), QStringLiteral("字級 (pt)"), 1, 200);
    check(of, QStringLiteral("bold"), QStringLiteral("粗體"));
    check(of, QStringLiteral("italic"), QStringLiteral("斜體"));
    check(of, QStringLiteral("underline"), QStringLiteral("底線"));
    line(of, QStringLiteral("format"), QStringLiteral("顯示格式"));
    combo(of, QStringLiteral("align"), QStringLiteral("水平對齊"),
          {QStringLiteral("靠左"), QStringLiteral("置中"), QStringLiteral("靠右")});
    combo(of, QStringLiteral("valign"), QStringLiteral("垂直對齊"),
          {QStringLiteral("靠上"), QStringLiteral("置中"), QStringLiteral("靠下")});
    check(of, QStringLiteral("wrap"), QStringLiteral("自動換行"));
    check(of, QStringLiteral("stretch"), QStringLiteral("依內容延伸"));
    check(of, QStringLiteral("hideZeros"), QStringLiteral("零不列印"));
    // Item order must match the frames table in applyEditors and the mapping in syncEditors.
    combo(of, QStringLiteral("frame"), QStringLiteral("框線"),
          {QStringLiteral("無"), QStringLiteral("四邊"), QStringLiteral("上下"), QStringLiteral("下")});
    line(of, QStringLiteral("printIf"), QStringLiteral("列印條件"));
    combo(of, QStringLiteral("symbology"), QStringLiteral("條碼種類"),
          {QStringLiteral("EAN13"), QStringLiteral("Code39"), QStringLiteral("Code93"), QStringLiteral("Code128")});
    line(of, QStringLiteral("file"), QStringLiteral("圖檔"));
    combo(of, QStringLiteral("chartType"), QStringLiteral("圖表種類"),
          {QStringLiteral("bar"), QStringLiteral("line"), QStringLiteral("pie")});
    line(of, QStringLiteral("source"), QStringLiteral("圖表資料來源"));
    line(of, QStringLiteral("category"), QStringLiteral("類別運算式"));
    line(of, QStringLiteral("values"), QStringLiteral("數值運算式"));

    line(bf, QStringLiteral("bandName"), QStringLiteral("區段名稱"));
    number(bf, QStringLiteral("height"), QStringLiteral("高度 (mm)"), 0, 2000);
    line(bf, QStringLiteral("dataset"), QStringLiteral("資料來源"));
    line(bf, QStringLiteral("condition"), QStringLiteral("群組條件"));
    line(bf, QStringLiteral("link"), QStringLiteral("明細連結"));
    line(bf, QStringLiteral("bandPrintIf"), QStringLiteral("列印條件"));
    check(bf, QStringLiteral("newPage"), QStringLiteral("之前換頁"));
    check(bf, QStringLiteral("newPageAfter"), QStringLiteral("之後換頁"));
    check(bf, QStringLiteral("resetPageNumbers"), QStringLiteral("每組重編頁碼"));
    check(bf, QStringLiteral("repeat"), QStringLiteral("每頁重印"));
    check(bf, QStringLiteral("bandStretch"), QStringLiteral("依內容延伸"));
    // Integer columns do not fit the double-valued helper, so this editor is registered and
    // connected by hand.
    auto *cols = new QSpinBox;
    cols->setObjectName(QStringLiteral("columns"));
    cols->setRange(1, 20);
    bf->addRow(QStringLiteral("欄數"), cols);
    m_editors.insert(QStringLiteral("columns"), cols);
    connect(cols, &QSpinBox::valueChanged, this, [this] { applyEditors(); });

    // Gives the canvas column any extra width.
    split->setStretchFactor(1, 1);
    // Nothing is selected yet, so this leaves both panels disabled.
    syncEditors();
}

QWidget *DesignerWindow::editor(const QString &property) const
{
    // Returns null for an unknown key.
    return m_editors.value(property);
}

// An existing file is loaded into a copy of whenMissing; on a load error the current layout is
// left untouched and false is returned. A missing file starts from whenMissing, named after the
// file's base name if it has no name, with baseDir set to the file's directory. On success the
// undo history is cleared and the selection reset.
bool DesignerWindow::openLayout(const QString &file, const Layout &whenMissing)
{
    const QString path = localPath(file);
    Layout l = whenMissing;
    if (QFileInfo::exists(path)) {
        QString error;
        if (!l.load(path, &error)) {
            warn(QStringLiteral("報表設計"), error);
            return false;
        }
    } else {
        if (l.name.isEmpty())
            l.name = QFileInfo(path).completeBaseName();
        l.baseDir = QFileInfo(path).absolutePath();
    }
    m_layout = l;
    m_path = path;
    m_modified = false;
    m_undo.clear();
    // The baseline recordStep compares against; the first edit pushes this onto the undo list.
    m_snapshot = m_layout.toXml();
    m_band = m_object = -1;
    setWindowTitle(QStringLiteral("報表設計 - ") + QFileInfo(path).fileName());
    refreshTree();
    m_canvas->relayout();
    syncEditors();
    return true;
}

// Without a path the user is asked for one; cancelling returns false.
bool DesignerWindow::save()
{
    if (m_path.isEmpty()) {
        const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("儲存報表格式"));
        if (p.isEmpty())
            return false;
        m_path = p;
    }
    return saveAs(m_path);
}

// Path, modified flag and title change only after a successful save; the undo history is kept.
bool DesignerWindow::saveAs(const QString &path)
{
    QString error;
    if (!m_layout.save(path, &error)) {
        warn(QStringLiteral("報表設計"), error);
        return false;
    }
    m_path = path;
    m_modified = false;
    setWindowTitle(QStringLiteral("報表設計 - ") + QFileInfo(path).fileName());
    return true;
}

// Clamps the request: an invalid band clears everything, and an object index past the band's last
// object falls back to the band alone. The matching tree item is made current under m_loading so
// its signal does not call back here, then editors and canvas are refreshed.
void DesignerWindow::select(int band, int object)
{
    if (band < 0 || band >= m_layout.bands.size()) {
        band = -1;
        object = -1;
    } else if (object >= m_layout.bands[band].objects.size()) {
        object = -1;
    }
    m_band = band;
    m_object = object;
    m_loading = true;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == band && (*it)->data(0, Qt::UserRole + 1).toInt() == object)
            m_tree->setCurrentItem(*it);
    m_loading = false;
    syncEditors();
    m_canvas->update();
}

void DesignerWindow::addBand(BandType type)
{
    Band b;
    b.type = type;
    // Data bands default to 6 mm, all others to 12 mm.
    b.height = type == BandType::MasterData || type == BandType::DetailData ? 6 : 12;
    int n = 1;
    // Picks the first number n for which no band is named with the type name plus n, so numbering
    // reuses gaps.
    const QString base = bandTypeName(type);
    while (m_layout.findBand(base + QString::number(n)))
        ++n;
    b.name = base.left(1).toUpper() + base.mid(1) + QString::number(n);
    // A new band goes after the selected one, else at the end.
    const int at = m_band >= 0 ? m_band + 1 : int(m_layout.bands.size());
    m_layout.bands.insert(at, b);
    changed();
    recordStep();
    refreshTree();
    m_canvas->relayout();
    // Called after refreshTree so the new band's tree item exists to be made current.
    select(at, -1);
}

void DesignerWindow::removeSelectedBand()
{
    if (m_band < 0)
        return;
    m_layout.bands.removeAt(m_band);
    // Removal shifts the indices of later bands, so the selection is cleared instead of kept.
    m_band = m_object = -1;
    changed();
    recordStep();
    refreshTree();
    m_canvas->relayout();
    syncEditors();
}

// Rebuilds the field tree: one top item per source with its field names as children, expanded; the
// panel is shown only when sources is non-empty.
void DesignerWindow::setDataFields(const QList<QPair<QString, QStringList>> &sources)
{
    m_fields->clear();
    for (const auto &source : sources) {
        auto *top = new QTreeWidgetItem(m_fields, {source.first});
        for (const QString &f : source.second)
            new QTreeWidgetItem(top, {f});
    }
    m_fields->expandAll();
    m_fields->setVisible(!sources.isEmpty());
}

// Targets the selected band, else the first band whose isData() is true, and adds a text object
// holding a field reference: source orders and field qty give [orders."qty"]. Returns false with a
// warning when no band qualifies.
bool DesignerWindow::addField(const QString &source, const QString &field)
{
    int band = m_band;
    for (int b = 0; band < 0 && b < m_layout.bands.size(); ++b)
        if (m_layout.bands[b].isData())
            band = b;
    if (band < 0) {
        warn(QStringLiteral("報表設計"), QStringLiteral("請先選擇區段"));
        return false;
    }
    m_band = band;
    addObject(ObjectType::Text);
    // addObject has appended the new object and selected it, so m_object is its index in this
    // band.
    ReportObject &o = m_layout.bands[m_band].objects[m_object];
    o.text = u'[' + source + QStringLiteral(".\"") + field + QStringLiteral("\"]");
    o.name = field;
    // Beside the band's last object, so new fields do not pile up.
    double x = 0;
    for (const ReportObject &other : m_layout.bands[m_band].objects)
        if (&other != &o)
            x = std::max(x, other.rect.right());
    o.rect.moveLeft(x);
    refreshTree();
    select(m_band, m_object);
    return true;
}

// delta -1 moves the selected band up and +1 down; nothing happens without a selection or at
// either end of the list.
void DesignerWindow::moveSelectedBand(int delta)
{
    const int to = m_band + delta;
    if (m_band < 0 || to < 0 || to >= m_layout.bands.size())
        return;
    m_layout.bands.move(m_band, to);
    changed();
    recordStep();
    refreshTree();
    m_canvas->relayout();
    select(to, -1);
}

void DesignerWindow::addObject(ObjectType type)
{
    if (m_band < 0) {
        warn(QStringLiteral("報表設計"), QStringLiteral("請先選擇區段"));
        return;
    }
    ReportObject o;
    o.type = type;
    o.rect = QRectF(0, 0, type == ObjectType::Line ? 50 : 30,
                    type == ObjectType::Line ? 0 : std::min(5.0, m_layout.bands[m_band].height));
    if (type == ObjectType::Barcode) {
        o.symbology = QStringLiteral("EAN13");
        o.rect.setSize(QSizeF(40, std::min(15.0, m_layout.bands[m_band].height)));
    }
    if (type == ObjectType::Chart) {
        o.chartType = QStringLiteral("bar");
        o.rect.setSize(QSizeF(80, std::min(50.0, m_layout.bands[m_band].height)));
    }
    int n = 1;
    while (m_layout.findObject(objectTypeName(type) + QString::number(n)))
        ++n;
    o.name = objectTypeName(type) + QString::number(n);
    m_layout.bands[m_band].objects.append(o);
    changed();
    recordStep();
    refreshTree();
    select(m_band, int(m_layout.bands[m_band].objects.size()) - 1);
}

void DesignerWindow::removeSelectedObject()
{
    if (m_band < 0 || m_object < 0)
        return;
    m_layout.bands[m_band].objects.removeAt(m_object);
    m_object = -1;
    changed();
    recordStep();
    refreshTree();
    select(m_band, -1);
}

void DesignerWindow::changed()
{
    // Only marks the layout unsaved; undo history is kept separately by recordStep.
    m_modified = true;
}

// Pushes the previous snapshot only when the layout's XML differs from it, so repeated calls after
// no change add nothing. The list keeps at most 100 steps, dropping the oldest.
void DesignerWindow::recordStep()
{
    const QByteArray now = m_layout.toXml();
    if (now == m_snapshot)
        return;
    m_undo.append(m_snapshot);
    if (m_undo.size() > 100)
        m_undo.removeFirst();
    m_snapshot = now;
}

// Restores the snapshot before the last recorded step. A snapshot that fails to parse is already
// removed and the layout is left as it was. The restored layout keeps the current baseDir and
// counts as modified; a selection beyond the restored bands or objects is cleared before views are
// rebuilt.
bool DesignerWindow::undo()
{
    recordStep(); // a change still open counts as a step
    if (m_undo.isEmpty())
        return false;
    Layout before;
    if (!before.fromXml(m_undo.takeLast()))
        return false;
    before.baseDir = m_layout.baseDir;
    m_layout = before;
    m_snapshot = m_layout.toXml();
    m_modified = true;
    if (m_band >= m_layout.bands.size())
        m_band = m_object = -1;
    else if (m_band >= 0 && m_object >= m_layout.bands[m_band].objects.size())
        m_object = -1;
    refreshTree();
    m_canvas->relayout();
    select(m_band, m_object);
    return true;
}

// Rebuilds the whole tree under m_loading, since clearing and refilling it would otherwise emit
// currentItemChanged into select(). No item is made current; callers follow with select().
void DesignerWindow::refreshTree()
{
    m_loading = true;
    m_tree->clear();
    for (int b = 0; b < m_layout.bands.size(); ++b) {
        auto *bi = new QTreeWidgetItem(m_tree, {bandCaption(m_layout.bands[b])});
        bi->setData(0, Qt::UserRole, b);
        bi->setData(0, Qt::UserRole + 1, -1);
        for (int o = 0; o < m_layout.bands[b].objects.size(); ++o) {
            auto *oi = new QTreeWidgetItem(bi, {objectCaption(m_layout.bands[b].objects[o])});
            oi->setData(0, Qt::UserRole, b);
            oi->setData(0, Qt::UserRole + 1, o);
        }
    }
    m_tree->expandAll();
    m_loading = false;
}

// Copies the selected object's and band's values into the editors under m_loading so their change
// signals are ignored by applyEditors. A panel without a selection is only disabled and keeps its
// old values.
void DesignerWindow::syncEditors()
{
    m_loading = true;
    const bool hasObject = m_band >= 0 && m_object >= 0;
    m_objectPanel->setEnabled(hasObject);
    m_bandPanel->setEnabled(m_band >= 0);
    auto setText = [&](const char *k, const QString &v) {
        if (auto *e = qobject_cast<QLineEdit *>(m_editors.value(QLatin1String(k))))
            e->setText(v);
    };
    auto setNum = [&](const char *k, double v) {
        if (auto *e = qobject_cast<QDoubleSpinBox *>(m_editors.value(QLatin1String(k))))
            e->setValue(v);
    };
    auto setCheck = [&](const char *k, bool v) {
        if (auto *e = qobject_cast<QCheckBox *>(m_editors.value(QLatin1String(k))))
            e->setChecked(v);
    };
    auto setCombo = [&](const char *k, const QString &v) {
        if (auto *e = qobject_cast<QComboBox *>(m_editors.value(QLatin1String(k)))) {
            // An exact match selects the item; otherwise an editable combo shows the text as
            // typed, and a fixed combo keeps its current item.
            const int i = e->findText(v);
            if (i >= 0)
                e->setCurrentIndex(i);
            else if (e->isEditable())
                e->setEditText(v);
        }
    };
    auto setIndex = [&](const char *k, int i) {
        if (auto *e = qobject_cast<QComboBox *>(m_editors.value(QLatin1String(k))))
            e->setCurrentIndex(i);
    };
    if (hasObject) {
        const ReportObject &o = m_layout.bands[m_band].objects[m_object];
        setText("name", o.name);
        static_cast<QPlainTextEdit *>(m_editors.value(QStringLiteral("text")))->setPlainText(o.text);
        setNum("x", o.rect.x());
        setNum("y", o.rect.y());
        setNum("w", o.rect.width());
        setNum("h", o.rect.height());
        setCombo("font", o.font.family);
        setNum("size", o.font.size);
        setCheck("bold", o.font.bold);
        setCheck("italic", o.font.italic);
        setCheck("underline", o.font.underline);
        setText("format", o.format);
        setIndex("align", o.hAlign);
        setIndex("valign", o.vAlign);
        setCheck("wrap", o.wordWrap);
        setCheck("stretch", o.stretch);
        setCheck("hideZeros", o.hideZeros);
        // Any frame combination other than these three shows as index 0, none.
        setIndex("frame", o.frame == FrameAll                   ? 1
                          : o.frame == (FrameTop | FrameBottom) ? 2
                          : o.frame == FrameBottom              ? 3
                                                                : 0);
        setText("printIf", o.printIf);
        setCombo("symbology", o.symbology);
        setText("file", o.file);
        setCombo("chartType", o.chartType);
        setText("source", o.chartSource);
        setText("category", o.chartCategory);
        setText("values", o.chartValues);
    }
    if (m_band >= 0) {
        const Band &b = m_layout.bands[m_band];
        setText("bandName", b.name);
        setNum("height", b.height);
        setText("dataset", b.dataset);
        setText("condition", b.condition);
        setText("link", b.link);
        setText("bandPrintIf", b.printIf);
        setCheck("newPage", b.newPage);
        setCheck("newPageAfter", b.newPageAfter);
        setCheck("resetPageNumbers", b.resetPageNumbers);
        setCheck("repeat", b.repeatOnNewPage);
        setCheck("bandStretch", b.stretch);
        static_cast<QSpinBox *>(m_editors.value(QStringLiteral("columns")))->setValue(b.columns);
    }
    m_loading = false;
}

// Writes every editor of both panels back into the selected object and band, ignored while loading
// or without a band. Symbology is written only for barcodes and the chart fields only for charts,
// so other objects keep theirs. Each call records an undo step, which recordStep skips when
// nothing changed.
void DesignerWindow::applyEditors()
{
    if (m_loading || m_band < 0)
        return;
    auto text = [&](const char *k) {
        auto *e = qobject_cast<QLineEdit *>(m_editors.value(QLatin1String(k)));
        return e ? e->text() : QString();
    };
    auto num = [&](const char *k) {
        auto *e = qobject_cast<QDoubleSpinBox *>(m_editors.value(QLatin1String(k)));
        return e ? e->value() : 0.0;
    };
    auto checked = [&](const char *k) {
        auto *e = qobject_cast<QCheckBox *>(m_editors.value(QLatin1String(k)));
        return e && e->isChecked();
    };
    auto comboText = [&](const char *k) {
        auto *e = qobject_cast<QComboBox *>(m_editors.value(QLatin1String(k)));
        return e ? e->currentText() : QString();
    };
    auto comboIndex = [&](const char *k) {
        auto *e = qobject_cast<QComboBox *>(m_editors.value(QLatin1String(k)));
        return e ? e->currentIndex() : 0;
    };
    if (m_object >= 0) {
        ReportObject &o = m_layout.bands[m_band].objects[m_object];
        o.name = text("name");
        o.text = static_cast<QPlainTextEdit *>(m_editors.value(QStringLiteral("text")))->toPlainText();
        o.rect = QRectF(num("x"), num("y"), num("w"), num("h"));
        o.font.family = comboText("font");
        o.font.size = num("size");
        o.font.bold = checked("bold");
        o.font.italic = checked("italic");
        o.font.underline = checked("underline");
        o.format = text("format");
        o.hAlign = comboIndex("align");
        o.vAlign = comboIndex("valign");
        o.wordWrap = checked("wrap");
        o.stretch = checked("stretch");
        o.hideZeros = checked("hideZeros");
        static const int frames[] = {FrameNone, FrameAll, FrameTop | FrameBottom, FrameBottom};
        // The clamp keeps an index of -1 from an empty combo inside the table.
        o.frame = frames[std::clamp(comboIndex("frame"), 0, 3)];
        o.printIf = text("printIf");
        if (o.type == ObjectType::Barcode)
            o.symbology = comboText("symbology");
        o.file = text("file");
        if (o.type == ObjectType::Chart) {
            o.chartType = comboText("chartType");
            o.chartSource = text("source");
            o.chartCategory = text("category");
            o.chartValues = text("values");
        }
    }
    Band &b = m_layout.bands[m_band];
    b.name = text("bandName");
    const double oldHeight = b.height;
    b.height = num("height");
    b.dataset = text("dataset");
    b.condition = text("condition");
    b.link = text("link");
    b.printIf = text("bandPrintIf");
    b.newPage = checked("newPage");
    b.newPageAfter = checked("newPageAfter");
    b.resetPageNumbers = checked("resetPageNumbers");
    b.repeatOnNewPage = checked("repeat");
    b.stretch = checked("bandStretch");
    b.columns = static_cast<QSpinBox *>(m_editors.value(QStringLiteral("columns")))->value();
    changed();
    recordStep();
    // Other band fields do not move anything, so the costlier relayout runs only on a height
    // change.
    if (oldHeight != b.height)
        m_canvas->relayout();
    m_canvas->update();
    // Keep the tree's captions current without losing the selection.
    if (QTreeWidgetItem *item = m_tree->currentItem()) {
        m_loading = true;
        if (m_object >= 0)
            item->setText(0, objectCaption(m_layout.bands[m_band].objects[m_object]));
        else
            item->setText(0, bandCaption(b));
        m_loading = false;
    }
}

// Returns true when there is nothing to save, when the user chooses No, or when Yes is chosen and
// the save succeeds; any other answer, or a cancelled or failed save, returns false.
bool DesignerWindow::confirmClose()
{
    if (!m_modified)
        return true;
    const int answer = ask(QStringLiteral("報表設計"), QStringLiteral("報表格式已修改, 是否存檔?"));
    if (answer == QMessageBox::Yes)
        return save();
    return answer == QMessageBox::No;
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    // Cleared so a later confirmClose on this window does not ask again.
    m_modified = false;
    QDialog::closeEvent(event);
}

void DesignerWindow::reject()
{
    if (!confirmClose())
        return;
    // Same as closeEvent, for the Exit button and the Escape key.
    m_modified = false;
    QDialog::reject();
}

// Opens the file into a window on the stack and shows it modally; if the file exists but cannot be
// loaded, the designer is never shown.
void openDesigner(const QString &layoutPath, QWidget *parent)
{
    DesignerWindow window(parent);
    if (!window.openLayout(layoutPath))
        return;
    qui::execModal(window);
}

} // namespace qrep
