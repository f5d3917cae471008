#pragma once

// The main window: the frame every other window lives in as a child window,
// the login at its creation, the opening protocol, the window bar and the
// login record.
//
// How a menu item (or a picture of the home page) opens a window:
//
//   main_form_name = "stock";                  // the window's Name
//   if (!MainForm->checkchild()) return;       // limit of 8, one instance
//   main_u_prog = "D01";                       // its program code
//   main_stock_type = "銷貨";                  // kind word, where it serves several
//   if (!MainForm->Checkright()) return;       // the user's view right
//   MainForm->openChild(new Tstock(MainForm)); // shown as a child window
//   MainForm->MainMDIspeedButtonCheck();       // rebuild the window bar
//
// Every refusal has already shown its one message when these return false;
// the caller just returns. A window that opens a record of another window
// uses checkchild1() instead of checkchild(). Print items skip checkchild,
// call Checkright and test main_u_ptint themselves. The menu bar is filled
// through mainMenuBar(); onMainFormReady runs once after the login.

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include "platform/db/dataset.h"

#include <array>
#include <functional>

class TTlogin;

class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- start-up
    /// Sets up the login state: shows the login dialog, reads the login back
    /// from the settings key, the user's name, the company and its
    /// parameters, and starts the login-record timer.
    void FormCreate();
    /// True when the login dialog's "離開" ended the program.
    bool quitRequested() const { return m_quitRequested; }
    /// Runs once after FormCreate (from the program's main): the menu helper
    /// installs the menus and opens the home page here.
    static std::function<void(TMainForm &)> onMainFormReady;

    // --- opening protocol
    /// Window limit and single instance for main_form_name. False (after
    /// its message, or after bringing the open window forward) when the
    /// caller must stop.
    bool checkchild();
    /// Replacing an open window of main_form_name (opening a record of
    /// another window). False when the caller must stop.
    bool checkchild1();
    /// The rights of main_user_no for main_u_prog in main_comp: sets the six
    /// rights flags, or shows "沒有權限!" and returns false.
    bool Checkright();
    /// Waits n seconds (0 < n < 10) while handling events.
    void delay(unsigned seconds);
    /// Rebuilds the window bar from the child windows.
    void MainMDIspeedButtonCheck();
    /// A window-bar button was clicked.
    void SpeedButtonClick(QToolButton *button);

    /// Adds a created window as a child window and shows it. The window is
    /// freed when it closes, and the bar follows.
    QMdiSubWindow *openChild(QWidget *child);

    // --- child windows
    QMdiArea *mdiArea() const { return m_mdi; }
    /// The child windows, the active one first.
    QList<QMdiSubWindow *> childWindows() const;
    int MDIChildCount() const { return int(childWindows().size()); }
    /// The inner window of the first child with that Name, or nullptr.
    QWidget *findChildForm(const QString &name) const;

    QMenuBar *mainMenuBar() { return menuBar(); }

    // --- window bar
    QWidget *pnlSpeedBar;
    /// The bar's buttons in order ("btn0", "btn1", ...).
    QList<QToolButton *> barButtons() const;
    std::array<QString, 8> main_bar_forms;

    // --- login record
    QTimer *Timer1;
    void Timer1Timer();
    void getlocalname();

    // --- datasets
    qdb::Dataset userQuery1;
    qdb::Dataset compQuery;
    qdb::Dataset syssetQuery;
    qdb::Dataset userQuery;
    qdb::Dataset qryMainMenu;
    qdb::Dataset qryMainMenu1;
    qdb::Dataset qryDetailItem;
    qdb::Dataset qrySubItem;
    qdb::Dataset userloginQuery;

    /// The login dialog shown by FormCreate (tests script it).
    TTlogin *loginDialog() const { return m_login; }

    /// Lets the window system's close request through as well.
    void allowClose() { m_allowClose = true; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loginRecordFailed(const QString &error);
    void fitClientArea();
    void loadParameters();
    void rebuildBar(const QList<QMdiSubWindow *> &children, int pointSize);
    void childReleased(QMdiSubWindow *sub);
    QString barCaption(const QString &formName, QString *barForm);

    QMdiArea *m_mdi;
    TTlogin *m_login = nullptr;
    bool m_quitRequested = false;
    bool m_allowClose = false;
    bool m_destroying = false;
    bool m_loginRecordFailing = false;
};

/// The main window of the program.
extern TMainForm *MainForm;
