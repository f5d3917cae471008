#pragma once

// The main window: the frame every other window lives in as a child window,
// the login at its creation, the opening protocol, the window bar and the
// login record.
//
// Every opener (menu, home page, documents, tools) opens a window by one
// path, which runs the window limit (or the replacing question), the rights
// check, the single-instance rule and the window bar:
//
//   MainWindow::instance()->openWindow({.name = "stock", .programCode = "D01",
//                                       .stockType = QStringLiteral("銷貨")});
//
// A refusal has shown its one message when openWindow returns nullptr. The
// menu bar is filled through mainMenuBar(); onReady runs once after the
// login.

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "platform/db/dataset.h"

#include <array>
#include <functional>
#include <optional>

class LoginDialog;

namespace quelt {

/// Whose rights check an opening runs: the menu's (the logged-in user;
/// "沒有權限!" captioned "操作錯誤") or the home page's (the user of the last
/// successful login; "\n\r沒有權限!" in a confirmation dialog with OK).
enum class RightsCheck { Menu, HomePage };

/// What opening a window takes: its Name, the program code its rights are
/// read under, and the hand-over values the window reads when it is made.
struct WindowRequest {
    QString name{};        // registered Name, "storebase"
    QString programCode{}; // "A03"; empty: no rights check
    RightsCheck rightsCheck = RightsCheck::Menu;
    bool replace = false;                  // a record of another window: ask before replacing it
    bool modal = false;                    // a dialog, shown modally and freed afterwards
    std::optional<QString> stockType{};    // main_stock_type
    std::optional<QString> cusinputType{}; // main_cusinput_type
    std::optional<QString> stockNo{};      // main_stock_no: the record to show
};

} // namespace quelt

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    /// The program's main window, or nullptr before it is made.
    static MainWindow *instance() { return s_instance; }

    // --- start-up
    /// Shows the login dialog, reads the login back from the settings key,
    /// the user's name, the company and its parameters, and starts the
    /// login-record timer.
    void logIn();
    /// True when the login dialog's "離開" ended the program.
    bool quitRequested() const { return m_quitRequested; }
    /// Runs once after logIn (from the program's main): the menu helper
    /// installs the menus and opens the home page here.
    static std::function<void(MainWindow &)> onReady;

    // --- opening protocol
    /// Opens a window by its Name (a placeholder when none is registered):
    /// window limit or replacing question, hand-over values, rights (kept
    /// by the window), child window or modal dialog, window bar. The window
    /// made, or nullptr after a refusal (or when an open one was brought
    /// forward, or a modal one has closed again).
    QWidget *openWindow(const quelt::WindowRequest &request);
    /// Window limit and single instance for main_form_name. False (after
    /// its message, or after bringing the open window forward) when the
    /// caller must stop.
    bool checkWindowLimit();
    /// True, after telling the user with one OK button and a warning icon,
    /// when eight child windows are open already.
    bool windowLimitReached() const;
    /// Replacing an open window of main_form_name (opening a record of
    /// another window). False when the caller must stop.
    bool replaceOpenWindow();
    /// The rights of main_user_no (login_user_no for the home page) for
    /// main_u_prog in main_comp: sets the six rights flags, or shows the
    /// check's refusal and returns false.
    bool checkRights(quelt::RightsCheck check = quelt::RightsCheck::Menu);
    /// Waits n seconds (0 < n < 10) while handling events.
    void delay(unsigned seconds);
    /// Rebuilds the window bar from the child windows.
    void updateWindowBar();
    /// A window-bar button was clicked.
    void windowBarButtonClicked(QToolButton *button);
    /// Asks the leave question of every open window holding unsaved work;
    /// false as soon as one is to stay (the program's exit then stops).
    bool confirmLeaveAll();
    /// The program's exit, from the home page's exit picture and the close
    /// box: asks "確定要離開嗎?" and the open windows' own questions, deletes
    /// this computer's login row and the files of `temp`, and ends the
    /// program. False when the user stays.
    bool exitProgram();
    /// Brings the home page forward, maximized, as the current window.
    void showHomePage();

    /// Adds a created window as a child window and shows it. The window is
    /// freed when it closes, and the bar follows.
    QMdiSubWindow *openChild(QWidget *child);

    // --- child windows
    QMdiArea *mdiArea() const { return m_mdi; }
    /// The child windows, the active one first.
    QList<QMdiSubWindow *> childWindows() const;
    int childCount() const { return int(childWindows().size()); }
    /// The inner window of the first child with that Name, or nullptr.
    QWidget *findChildWindow(const QString &name) const;

    QMenuBar *mainMenuBar() { return menuBar(); }

    // --- window bar
    /// The bar's buttons in order ("btn0", "btn1", ...).
    QList<QToolButton *> barButtons() const;
    /// The window Name behind each bar button.
    const std::array<QString, 8> &barNames() const { return m_barNames; }
    std::array<QString, 8> &barNames() { return m_barNames; }

    // --- login record
    QTimer *loginRecordTimer() const { return m_loginRecordTimer; }
    /// Writes this computer's row of `userlogin` (every three seconds).
    void refreshLoginRecord();

    /// The logged-in company's row.
    const qdb::Dataset &company() const { return m_company; }

    /// The login dialog shown by logIn (tests script it).
    LoginDialog *loginDialog() const { return m_login; }

    /// Lets the window system's close request through as well.
    void allowClose() { m_allowClose = true; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void keepFocusPath();
    void restoreFocus();
    void loginRecordFailed(const QString &error);
    void fitScreen();
    void loadParameters();
    void rebuildBar(const QList<QMdiSubWindow *> &children, int pointSize);
    void childReleased(QMdiSubWindow *sub);
    QString barCaption(const QString &formName, QString *barForm);

    static MainWindow *s_instance;

    qdb::Dataset m_account; // the logged-in user
    qdb::Dataset m_company;
    qdb::Dataset m_parameters;  // sysset rows of the company
    qdb::Dataset m_rights;      // acctright row of the window being opened
    qdb::Dataset m_barCaptions; // sampleright rows for the window bar
    qdb::Dataset m_loginRecord; // this computer's userlogin row

    QMdiArea *m_mdi;
    QWidget *m_windowBar;
    std::array<QString, 8> m_barNames;
    QTimer *m_loginRecordTimer;
    LoginDialog *m_login = nullptr;
    bool m_quitRequested = false;
    bool m_allowClose = false;
    bool m_destroying = false;
    bool m_loginRecordFailing = false;
    // The control that had the focus when the window was last deactivated,
    // and its parents.
    QList<QPointer<QWidget>> m_focusPath;
};
