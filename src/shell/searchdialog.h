#pragma once

// The base of the modal search and pick dialogs: keyword box, "搜尋" and
// "離開" along the top; the dialog's own controls go in `client()`. Enter in
// the keyword box runs the search; elsewhere it moves to the next control
// (not inside grids). A picker returns its choice from its own static
// pick(), as a std::optional.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class SearchDialog : public QDialog {
public:
    explicit SearchDialog(QWidget *owner = nullptr);

    QLineEdit *keywordEdit() const { return m_keywordEdit; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *leaveButton() const { return m_leaveButton; }
    QWidget *client() const { return m_client; }

    /// "搜尋": each dialog supplies it.
    virtual void search(const QString &keyword) { Q_UNUSED(keyword); }
    /// "離開": closes the dialog without a choice.
    virtual void leave();

    bool handleEnter(QKeyEvent *event);

protected:
    /// A search run with `keyword` shows it in the keyword box.
    void showKeyword(const QString &keyword);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_keywordEdit;
    QPushButton *m_searchButton;
    QPushButton *m_leaveButton;
    QWidget *m_client;
};
