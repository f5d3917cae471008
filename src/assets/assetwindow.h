#pragma once

// The asset register ("財產資料", program code FT01): the company's `fortune`
// rows with each asset's depreciation lines and change slips. A new asset's
// straight-line figures follow its cost, useful life and prior depreciation
// as they are typed (quelt::assets::computeFigures); once an asset has
// depreciation lines its cost figures are frozen, and its custody, place
// and state are set only while it is new (later changes come from the
// change slips). "重新計算" rebuilds the figures of every listed asset from
// its lines in one batch. An asset number is unique over the whole
// database; an asset with lines or change slips is never deleted.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

#include "master/datefield.h"
#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class AssetWindow final : public RecordWindow {
public:
    explicit AssetWindow(QWidget *owner = nullptr);

    qdb::Dataset &assets() { return m_assets; }
    /// The current asset's depreciation lines and change slips.
    qdb::Dataset &lines() { return m_lines; }
    qdb::Dataset &changes() { return m_changes; }

    qui::DBGrid *grid() const { return m_list->grid(); }
    qui::DBGrid *linesGrid() const { return m_linesGrid->grid(); }
    QTabWidget *pages() const { return m_pages; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBEdit *costEdit() const { return m_costEdit; }
    qui::DBEdit *lifeEdit() const { return m_lifeEdit; }
    qui::DBEdit *residualEdit() const { return m_residualEdit; }
    qui::DBEdit *priorAmountEdit() const { return m_priorAmountEdit; }
    qui::DBEdit *priorPeriodsEdit() const { return m_priorPeriodsEdit; }
    qui::DBComboBox *stateBox() const { return m_stateBox; }
    qui::DBComboBox *categoryBox() const { return m_categoryBox; }
    qui::DBComboBox *placeBox() const { return m_placeBox; }
    qui::DBComboBox *unitBox() const { return m_unitBox; }
    qui::DBEdit *accountEdit(int which) const { return which == 1 ? m_account1Edit : m_account2Edit; }
    QPushButton *accountButton(int which) const { return which == 1 ? m_account1Button : m_account2Button; }
    QPushButton *custodianButton() const { return m_custodianButton; }
    QPushButton *departmentButton() const { return m_departmentButton; }
    QPushButton *vendorButton() const { return m_vendorButton; }
    QPushButton *addressButton() const { return m_addressButton; }
    QPushButton *pictureButton() const { return m_pictureButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *rebuildButton() const { return m_rebuildButton; }
    QLabel *finishedNotice() const { return m_finishedNotice; }
    QLineEdit *lastChangeEdit() const { return m_lastChangeEdit; }
    QLabel *pictureCaption() const { return m_pictureCaption; }
    QLabel *picture() const { return m_picture; }
    /// The panel of the current depreciation line ("*** 本 期 狀 況 ***").
    QLabel *lineStatus() const { return m_lineStatus; }

    // --- toolbar actions
    void search(const QString &text) override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void print() override;
    void reload() override;
    void updateActions() override;

    /// Shows the current asset: picture, lines, change slips, the fields
    /// its state allows and the notice of a finished asset.
    void showAsset();
    /// "重新計算": the figures of every listed asset from its lines.
    void rebuild();
    /// "匯出 EXCEL": the list's 28 columns to 產品資料.xlsx in the output folder.
    void exportList();
    static QString exportPath();
    /// A click on a title of the list.
    void sortByTitle(int column);

    /// The pickers beside the fields; each changes nothing without a choice.
    void pickCustodian();
    void pickDepartment();
    void pickVendor();
    void pickAddress();
    void pickAccount(int which);
    /// "瀏覽" of the picture: a file of the `image` folder beside the program.
    void choosePicture();
    /// The picture file choice (a dialog starting in `folder`); empty when
    /// cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, const QString &folder)> chooseFile;

    static constexpr int PictureWidth = 260;
    static constexpr int PictureHeight = 235;

private:
    void buildAssetPage(QWidget *page);
    void buildVendorPage(QWidget *page);
    void buildLinesPage(QWidget *page);
    void buildChangesPage(QWidget *page);
    void prepareFields();
    /// The category, place and unit lists, read at opening, by "重讀" and
    /// after the code-list window saved.
    void readCodeLists();
    void openList(const QString &keyword);
    bool locateAsset(const QString &number);
    /// The register read again, `number` shown as stored; edits dropped.
    void showStored(const QString &number);
    /// Recomputes the figures after one of their inputs was typed.
    void recomputeFigures();
    void showPicture();
    void showLineStatus();
    /// Puts the asset into edit before a picked value is written.
    bool editAsset();
    void putText(const char *field, const QString &value);
    bool isNew() const;
    QString shownNumber() const;

    qdb::Dataset m_assets;
    qdb::Dataset m_lines;
    qdb::Dataset m_changes;

    StripedGrid *m_list;
    QTabWidget *m_pages;
    qui::DBEdit *m_numberEdit;
    qui::DBComboBox *m_categoryBox;
    qui::DBComboBox *m_placeBox;
    qui::DBComboBox *m_unitBox;
    qui::DBComboBox *m_stateBox;
    qui::DBEdit *m_custodianEdit;
    qui::DBEdit *m_departmentEdit;
    DateField *m_stateDate;
    qui::DBEdit *m_costEdit;
    qui::DBEdit *m_lifeEdit;
    qui::DBEdit *m_residualEdit;
    qui::DBEdit *m_priorAmountEdit;
    qui::DBEdit *m_priorPeriodsEdit;
    QLabel *m_finishedNotice;
    QLineEdit *m_lastChangeEdit;
    QPushButton *m_custodianButton;
    QPushButton *m_departmentButton;
    QPushButton *m_addressButton;
    QPushButton *m_vendorButton;
    QPushButton *m_pictureButton;
    QFrame *m_picturePanel;
    QLabel *m_pictureCaption;
    QLabel *m_picture;
    qui::DBEdit *m_account1Edit;
    qui::DBEdit *m_account2Edit;
    QPushButton *m_account1Button;
    QPushButton *m_account2Button;
    StripedGrid *m_linesGrid;
    QLabel *m_lineStatus;
    StripedGrid *m_changesGrid;
    QPushButton *m_exportButton;
    QPushButton *m_rebuildButton;

    quelt::StoredKeys m_stored{m_assets, QStringLiteral("for_no")};
    QString m_keyword;            // the search the list shows
    bool m_residualTyped = false; // the residual stays until cost or life change
};
