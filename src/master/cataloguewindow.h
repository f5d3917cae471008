#pragma once

// The product catalogue ("產品型錄", program code B04): the company's
// products that have a picture, found by a keyword or by a category or
// brand, shown as picture cards ten to a page (two rows of five), and
// printed through the layout rep/piclist.frf with one picture per card
// from the picture folder. Each page uses ten rows of the found list; a
// product whose picture file is missing leaves its card hidden.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/recordwindow.h"

#include <array>

class CatalogueWindow final : public RecordWindow {
public:
    explicit CatalogueWindow(QWidget *owner = nullptr);

    static constexpr int CardsPerPage = 10;
    static constexpr int FrameSize = 175;

    struct Card {
        QFrame *panel = nullptr;
        QLabel *picture = nullptr;
        QLabel *name = nullptr;
        QListWidget *lines = nullptr; // 大類, 品牌, 定價
    };
    const Card &card(int slot) const { return m_cards.at(size_t(slot)); }
    qdb::Dataset &items() { return m_items; }
    QLineEdit *keywordEdit() const { return m_keywordEdit; }
    QComboBox *kindBox() const { return m_kindBox; }
    QComboBox *valueBox() const { return m_valueBox; }
    QPushButton *keywordSearchButton() const { return m_keywordButton; }
    QPushButton *kindSearchButton() const { return m_kindButton; }
    QPushButton *previousPageButton() const { return m_previousButton; }
    QPushButton *nextPageButton() const { return m_nextButton; }

    /// "搜尋" by keyword: number, name, category or brand holding it.
    void searchKeyword();
    /// "搜尋" by the chosen category or brand.
    void searchKind();
    /// The values offered for the kind in `kindBox`.
    void fillValues();
    /// "下一頁": the page from the current row.
    void nextPage();
    /// "上一頁": twenty rows back, then the page.
    void previousPage();
    /// Fills the ten cards from the current row on.
    void fillPage();

    /// "列印": the found list through rep/piclist.frf in the preview.
    void print() override;
    void updateActions() override;
    /// The value of the layout's variables ("picpath": the picture folder).
    static QVariant reportVariable(const QString &name);

private:
    void openItems(const QString &sql, const QVariantList &params);

    qdb::Dataset m_items;
    std::array<Card, CardsPerPage> m_cards;
    QLineEdit *m_keywordEdit;
    QComboBox *m_kindBox, *m_valueBox;
    QPushButton *m_keywordButton, *m_kindButton, *m_previousButton, *m_nextButton;
};
