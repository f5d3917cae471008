#pragma once

// The page "公司表頭" of the company settings: the letterhead picture
// `<comp_name>.1.jpg` in the program folder, made at 300 dpi from the layout
// rep/comp.fr3 over the company row in view (the built-in letterhead when
// the file is missing), shown fitted into its panel. The print dialogs put
// the picture on documents when it exists.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "platform/db/dataset.h"

namespace qrep {
class Report;
}

class LetterheadPage : public QWidget {
public:
    explicit LetterheadPage(QWidget *parent = nullptr);

    QPushButton *designButton() const { return m_designButton; }   // "編輯"
    QPushButton *makeButton() const { return m_makeButton; }       // "產生表頭"
    QPushButton *previewButton() const { return m_previewButton; } // "預覽"
    QLabel *panel() const { return m_panel; }
    QLabel *picture() const { return m_picture; }

    /// The company whose letterhead the page shows and makes.
    void showCompany(const QString &comp);

    /// The picture file of a company: program folder + name + ".1.jpg".
    static QString pictureFile(const QString &comp);
    /// Where a picture of `size` is drawn inside the 321 x 201 panel: fitted
    /// into 305 x 57 keeping its proportions, centred, rounded halves to even.
    static QRect fittedRect(const QSize &size);

    static constexpr int PanelWidth = 321;
    static constexpr int PanelHeight = 201;

    /// Opens the designer on the layout.
    void design();
    /// Writes the picture from the layout and shows it.
    void make();
    /// The layout's preview over the company row.
    void preview();
    /// Loads the picture file again (or says there is none).
    void showPicture();

private:
    QString layoutFile() const;
    bool prepareCompany();
    /// The layout over the company row, for designing, writing or
    /// previewing; false when there is no company to print.
    bool loadLetterhead(qrep::Report &report);

    QString m_comp;
    qdb::Dataset m_company; // the one row the layout prints
    QLabel *m_panel;
    QLabel *m_picture;
    QPushButton *m_designButton, *m_makeButton, *m_previewButton;
};
