#pragma once

// The base of every editing and list window: a child window of the main
// window with the record toolbar at its top, sky blue, freed when closed.
// Alt+A, D, S, C, P, N, V press the toolbar's new, delete, save, cancel,
// print, next and previous buttons when they are enabled, Alt+X presses exit
// always; Enter in the search box searches, elsewhere it moves to the next
// control except inside grids.
//
// A window lays its controls out in `client()`, hands its main dataset (and
// the grid that shows it) to setPrimaryDataset(), and overrides only the
// actions whose rule differs from the defaults:
//
//   WarehouseWindow::WarehouseWindow(QWidget *owner) : RecordWindow(owner)
//   {
//       ...controls, columns, row rules...
//       setPrimaryDataset(&m_warehouses, m_list->grid(), CancelScope::AllPending);
//   }
//   void WarehouseWindow::save() { ...its own checks...; RecordWindow::save(); }
//
// With a primary dataset the defaults are: previous/next move through it;
// "新增" appends a row and puts the cursor in its first editable cell;
// "刪除" deletes the current row (pending until "存檔"); "存檔" posts and
// writes the pending changes in one transaction; "取消" drops the edit of
// the current row (CurrentRow) or every pending change (AllPending); the
// buttons follow the dataset's state and the window's rights after every
// change; leaving (door button, close box, the program's exit, a replacing
// opener) asks "尚未存檔確定要離開嗎?" while there is unsaved work.
//
// Rights are held where records are made and written: the window hands its
// rights to its datasets (qdb::WriteRights), which refuse a new row without
// the add right, a change to a stored row without the save right and a
// delete without the delete right, whatever key, button or page asked. The
// primary dataset takes them as records; every other dataset a grid or
// data-aware control of the window shows takes them as the rows of a record
// (either write right changes them). Without the cost right every grid
// column and control bound to a cost field is hidden (quelt::Rights).
// Without the print right "列印" stays off whatever state a window gives it,
// and its click prints nothing.

#include <QWidget>

#include "common/globals.h"
#include "platform/db/dataset.h"
#include "shell/recordtoolbar.h"

#include <vector>

namespace qui {
class DBEdit;
class DBGrid;
} // namespace qui

class QFormLayout;
class QScrollArea;

class RecordWindow : public QWidget {
public:
    /// What "取消" takes back.
    enum class CancelScope { CurrentRow, AllPending };

    explicit RecordWindow(QWidget *owner = nullptr);
    ~RecordWindow() override;

    RecordToolbar *toolbar() const { return m_toolbar; }
    /// The area under the toolbar where a window puts its controls.
    QWidget *client() const { return m_client; }
    /// The scrolling area around client(), below the fixed toolbar.
    QScrollArea *clientScroll() const { return m_clientScroll; }

    /// The rights the window was opened with (kept, see quelt::Rights).
    const quelt::Rights &rights() const { return m_rights; }
    void setRights(const quelt::Rights &rights);

    /// How a dataset is held to the window's rights.
    enum class RightsRole {
        Records, // its rows are the window's records: add, save, delete
        Details, // the rows of a record (lines, contacts): either write right
        Exempt   // this login's scratch rows, no business data: never refused
    };
    /// Hands the window's rights to a dataset. The primary dataset is handed
    /// them as records and every dataset a control of the window shows as
    /// details by themselves; a window calls this for a list of records of
    /// its own (a page with its own buttons) or for scratch rows.
    void handRightsTo(qdb::Dataset &dataset, RightsRole role);
    /// Applies the rights to every dataset the window's grids and data-aware
    /// controls show and hides cost columns and controls (see the top). Runs
    /// when the window is shown and before a key or click reaches a control.
    void applyRights();

    // The toolbar's actions; the base binds every button to one.
    virtual void search(const QString &text) { Q_UNUSED(text); }
    virtual void addRecord();
    virtual void deleteRecord();
    virtual void save();
    virtual void cancelEdits();
    virtual void print() {}
    virtual void previousRecord();
    virtual void nextRecord();
    virtual void approve() {}
    virtual void withdrawApproval() {}
    virtual void reload() {}
    /// Brings the home page forward.
    virtual void goHome();
    /// The door button: closes the window after the leave question.
    virtual void leave();

    /// The rule of "存檔" every window keeps: a record being entered (mode
    /// add), or a record or its rows changed and the save right.
    bool offersSave(bool adding, bool changed) const { return adding || (changed && m_rights.save); }

    /// Enables the toolbar buttons from the primary dataset's state, the
    /// position in the list and the window's rights: "新增" while browsing;
    /// "刪除" with rows and no changes waiting; "存檔" while a row is edited
    /// or changes wait; "取消" while a row is edited (and while changes
    /// wait, with CancelScope::AllPending). Never all four at once. Print,
    /// approve and withdraw stay off unless a window turns them on.
    virtual void updateActions();

    /// Closes the window (its child-window frame too) after the leave
    /// question; it frees itself. False when the user chose to stay.
    bool closeWindow();

    /// Further datasets whose unsaved edits make leaving ask first (the
    /// primary dataset is watched already).
    void watchForLeave(qdb::Dataset *dataset);
    /// True when a watched dataset is editing or holds changes not written.
    virtual bool hasUnsavedChanges() const;
    /// Asks "尚未存檔確定要離開嗎?" (No the default) when there are unsaved
    /// changes; true when the window may go.
    virtual bool confirmLeave();

    /// Handles the window's keys before its controls (Alt keys, Enter);
    /// true when the key was taken.
    bool handleShortcut(QKeyEvent *event);
    bool handleEnter(QKeyEvent *event);

protected:
    /// Wires the toolbar to the window's main dataset; see the top.
    void setPrimaryDataset(qdb::Dataset *dataset, qui::DBGrid *grid = nullptr,
                           CancelScope cancel = CancelScope::CurrentRow);
    qdb::Dataset *primaryDataset() const { return m_primary; }
    qui::DBGrid *primaryGrid() const { return m_primaryGrid; }
    /// Puts the cursor in the first editable cell of the grid's current row.
    void focusFirstEditableCell();
    /// "新增" pressed by the window itself, so that an empty list opens with
    /// a row ready for input: until something is typed into it, that row is
    /// no unsaved work.
    void addRowReadyForInput();
    /// The first step of a "重讀" that reads the records again: the leave
    /// question while work is unsaved (false when the user keeps it), then
    /// that work dropped through cancelEdits(), so nothing is left half in edit.
    bool dropUnsavedWork();
    /// Shows a refused write of the primary dataset (caption "資料錯誤").
    virtual void saveFailed(const QString &error);
    /// A row of `form` captioned `label`: an edit named `name`, made in the
    /// form's widget and bound to `field` of `rows`.
    static qui::DBEdit *addBoundEdit(QFormLayout *form, qdb::Dataset &rows, const char *name, const char *field,
                                     const char *label);
    /// Posts the current row of `rows` without running its afterScroll: a
    /// saving window shows the row again itself once it is written.
    static bool postWithoutScrollHandler(qdb::Dataset &rows);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    RecordToolbar *m_toolbar;
    QScrollArea *m_clientScroll;
    QWidget *m_client;
    quelt::Rights m_rights;
    // Datasets handed a role by name; the others a control shows are details.
    std::vector<std::pair<qdb::Dataset *, RightsRole>> m_rightsRoles;
    qdb::Dataset *m_primary = nullptr;
    qui::DBGrid *m_primaryGrid = nullptr;
    CancelScope m_cancelScope = CancelScope::CurrentRow;
    std::vector<qdb::Dataset *> m_leaveDatasets;
    bool m_leaveConfirmed = false;
    QVariantList m_readyRow; // the values of the row addRowReadyForInput() made
    bool untouchedReadyRow() const;
    /// Turns "列印" off when the user may not print.
    void holdPrintToRight();
};
