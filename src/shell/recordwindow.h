#pragma once

// The base of every editing and list window: a child window of the main
// window with the record toolbar at its top, sky blue, freed when closed.
// Alt+A, D, S, C, P, N, V press the toolbar's new, delete, save, cancel,
// print, next and previous buttons when they are enabled, Alt+X presses exit
// always; Enter moves to the next control except inside grids.
//
// A window derives, lays its controls out in `client()` in its constructor,
// and overrides the actions it needs:
//
//   class WarehouseWindow : public RecordWindow {
//   public:
//       explicit WarehouseWindow(QWidget *owner);
//       void save() override;
//   };

#include <QWidget>

#include "platform/db/dataset.h"
#include "shell/recordtoolbar.h"

#include <vector>

class RecordWindow : public QWidget {
public:
    explicit RecordWindow(QWidget *owner = nullptr);
    ~RecordWindow() override;

    RecordToolbar *toolbar() const { return m_toolbar; }
    /// The area under the toolbar where a window puts its controls.
    QWidget *client() const { return m_client; }

    // The toolbar's actions; the base binds every button to one. leave()
    // closes the window after the leave question and goHome() brings the
    // home page forward; the others do nothing until a window overrides them.
    virtual void search(const QString &text) { Q_UNUSED(text); }
    virtual void addRecord() {}
    virtual void deleteRecord() {}
    virtual void save() {}
    virtual void cancelEdits() {}
    virtual void print() {}
    virtual void previousRecord() {}
    virtual void nextRecord() {}
    virtual void approve() {}
    virtual void withdrawApproval() {}
    virtual void reload() {}
    virtual void goHome();
    virtual void leave();

    /// Enables the toolbar buttons from the dataset state, the position in
    /// the list and the window's rights; runs after every change of state.
    virtual void updateActions() {}

    /// Closes the window (its child-window frame too); it frees itself.
    void closeWindow();

    /// Datasets whose unsaved edits make leaving ask first: the exit button
    /// and a replacing opener then ask the same question.
    void watchForLeave(qdb::Dataset *dataset) { m_leaveDatasets.push_back(dataset); }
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    RecordToolbar *m_toolbar;
    QWidget *m_client;
    std::vector<qdb::Dataset *> m_leaveDatasets;
};
