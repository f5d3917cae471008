#pragma once

#include "platform/report/layout.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;

namespace qrep {

class DesignerWindow;

/// The page of the designer: bands stacked in layout order, each under a
/// caption strip, with their objects. Objects are selected, moved and
/// resized (bottom-right handle) with the mouse; a band's lower edge sets
/// its height.
class DesignCanvas : public QWidget {
public:
    explicit DesignCanvas(DesignerWindow &owner);
    double pixelsPerMm() const { return m_scale; }
    /// Where an object's top-left corner is drawn, in widget pixels.
    QPointF objectPos(int band, int object) const;
    QRectF objectRect(int band, int object) const;
    QRectF bandRect(int band) const; // the band's body, without its caption
    void relayout();
    static constexpr int kCaption = 18;
    static constexpr int kLeft = 20;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    DesignerWindow &m_owner;
    double m_scale = 4; // pixels per millimetre
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_startRect;
    double m_startHeight = 0;
    int m_dragBand = -1;
};

/// The layout designer: open a layout, see its bands and objects, place,
/// move and resize objects, edit texts, expressions, fonts and formats, add
/// and remove bands, save.
class DesignerWindow : public QDialog {
public:
    explicit DesignerWindow(QWidget *parent = nullptr);

    /// Opens a layout file; a file that does not exist starts from
    /// `whenMissing` (an empty layout by default), saved under that name.
    /// False (with a message) when the file cannot be read.
    bool openLayout(const QString &path, const Layout &whenMissing = Layout());
    bool save();
    bool saveAs(const QString &path);
    QString path() const { return m_path; }
    Layout &layout() { return m_layout; }
    bool isModified() const { return m_modified; }

    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);
    void addBand(BandType type);
    void removeSelectedBand();
    /// Moves the selected band up (-1) or down (+1); the order decides
    /// which data band a group or detail band belongs to.
    void moveSelectedBand(int delta);
    void addObject(ObjectType type);
    void removeSelectedObject();
    DesignCanvas *canvas() const { return m_canvas; }

    /// The property panel's editors, by the property they edit ("text",
    /// "x", "y", "w", "h", "font", "size", "bold", "format", "align", ...).
    QWidget *editor(const QString &property) const;
    /// A data preview: the window that opened the designer may hand the
    /// report its sources and variables here.
    std::function<void(const Layout &)> previewHandler;
    /// The data sources and their fields, listed beside the bands; a double
    /// click on a field places it on the selected band.
    void setDataFields(const QList<QPair<QString, QStringList>> &sources);
    /// Places a text of `[source."field"]` on the selected band (else the
    /// first data band); false when there is no band.
    bool addField(const QString &source, const QString &field);

    void changed(); // the canvas or a command changed the layout
    /// Closes one step of editing for undo (a drag, a command, an edit).
    void recordStep();
    /// Goes back one step; false when there is nothing to undo.
    bool undo();
    void syncEditors();
    /// Leaves; with unsaved changes it asks whether to save first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void refreshTree();
    void applyEditors();
    bool confirmClose();

    Layout m_layout;
    QString m_path;
    bool m_modified = false;
    QList<QByteArray> m_undo; // the layout before each step
    QByteArray m_snapshot;    // the layout after the last step
    bool m_loading = false;
    int m_band = -1;
    int m_object = -1;
    DesignCanvas *m_canvas = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_fields = nullptr;
    QHash<QString, QWidget *> m_editors;
    QWidget *m_objectPanel = nullptr;
    QWidget *m_bandPanel = nullptr;
};

} // namespace qrep
