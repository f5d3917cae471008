#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace qrep {

class Report;
class PageView;

/// The preview of a prepared report: pages one at a time, zoom, print with
/// page set-up, and export to PDF, JPEG pages, RTF and a spreadsheet.
class PreviewWindow : public QDialog {
public:
    explicit PreviewWindow(Report &report, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    int pageCount() const;
    int currentPage() const; // 0-based
    void setCurrentPage(int index);
    double zoom() const; // 1.0 = actual size
    void setZoom(double zoom);
    void zoomToWidth();
    void zoomToPage();
    /// Export by the file's suffix (.pdf, .jpg, .rtf, .xlsx); false with a message box.
    bool exportTo(const QString &path);
    /// Goes to the next page (after the current one, wrapping round) that
    /// holds `text`; false when no page does.
    bool find(const QString &text);
    void print();
    void pageSetup();
    QToolBar *toolBar() const { return m_toolBar; }
    QWidget *pageView() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    /// The first showing fits the page's width into the window.
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    /// The zoom that shows the page's whole width.
    double widthZoom() const;
    void chooseExport(const QString &suffix);

    Report &m_report;
    QToolBar *m_toolBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLineEdit *m_findBox = nullptr;
    struct PrinterHolder;
    std::unique_ptr<PrinterHolder> m_printer;
    bool m_fitted = false;
};

} // namespace qrep
