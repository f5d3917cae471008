#pragma once

// The base of every editing and list window: a child window of the main
// window with the record toolbar at its top, sky blue, freed when closed.
// Alt+A, D, S, C, P, N, V press the toolbar's new, delete, save, cancel,
// print, next and previous buttons when they are enabled, Alt+X presses exit
// always; Enter moves to the next control except inside grids.
//
// A window derives, lays its controls out in `client()` in its constructor,
// and overrides the toolbar handlers it needs:
//
//   class Tstore : public Tbase {
//   public:
//       explicit Tstore(QWidget *owner);
//       void toolbarsbpostClick() override;
//   };

#include <QWidget>

#include "platform/db/dataset.h"
#include "shell/ttoolbar.h"

#include <vector>

class Tbase : public QWidget {
public:
    explicit Tbase(QWidget *owner = nullptr);
    ~Tbase() override;

    Tttoolbar *toolbar;

    /// The area under the toolbar where a window puts its controls.
    QWidget *client() const { return m_client; }

    // Toolbar handlers; the base binds every button to these. Exit closes
    // the window (after the leave question, see confirmLeave) and home
    // brings the home page forward; the others do nothing until a window
    // overrides them.
    virtual void toolbarSpeedButton10Click() {}
    virtual void toolbarsbinsertClick() {}
    virtual void toolbarsbdeleteClick() {}
    virtual void toolbarsbpostClick() {}
    virtual void toolbarsbcancelClick() {}
    virtual void toolbarsbprintClick() {}
    virtual void toolbarsbpriorClick() {}
    virtual void toolbarsbnextClick() {}
    virtual void toolbarsblockClick() {}
    virtual void toolbarsbunlockClick() {}
    virtual void toolbarSpeedButton2Click() {}
    virtual void toolbarSpeedButton1Click();
    virtual void toolbarsbexitClick();

    /// Enables the toolbar buttons from the dataset state, the position in
    /// the list and the rights flags; each window gives its own rule and
    /// runs it after every change of state.
    virtual void CheckBtnState() {}

    /// Closes the window (its child-window frame too); it frees itself.
    void closeWindow();

    /// Datasets whose unsaved edits make leaving ask first: the exit button
    /// and a replacing opener (checkchild1) then ask the same question.
    void watchForLeave(qdb::Dataset *dataset) { m_leaveDatasets.push_back(dataset); }
    /// True when a watched dataset is editing or holds changes not written.
    virtual bool hasUnsavedChanges() const;
    /// Asks "尚未存檔確定要離開嗎?" (No the default) when there are unsaved
    /// changes; true when the window may go.
    virtual bool confirmLeave();

    /// Handles the window's keys before its controls (Alt keys, Enter);
    /// true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);
    bool FormKeyPress(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_client;
    std::vector<qdb::Dataset *> m_leaveDatasets;
};
