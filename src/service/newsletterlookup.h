#pragma once

// "單據查詢" (Name "mailrec"): the company's newsletters whose number, date
// or remark holds the keyword, highest number first; the list stays empty
// until "搜尋". A double click hands back the row's number.
//
//   if (const auto number = NewsletterLookup::pick(this, keyword)) showNumber(*number);

#include <optional>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class NewsletterLookup final : public SearchDialog {
public:
    explicit NewsletterLookup(QWidget *owner = nullptr);

    /// Opens with `keyword` in its box; the number chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner, const QString &keyword);

    qdb::Dataset &newsletters() { return m_letters; }
    qui::DBGrid *grid() const { return m_list->grid(); }

    void search(const QString &keyword) override;
    /// A double click or a key in the list; an empty list only closes.
    void pickCurrent();
    void leave() override;

    const std::optional<QString> &choice() const { return m_choice; }

protected:
    void reject() override;

private:
    qdb::Dataset m_letters;
    StripedGrid *m_list;
    std::optional<QString> m_choice;
};
