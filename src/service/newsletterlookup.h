#pragma once

// "單據查詢" (Name "mailrec"): the company's newsletters whose number, date
// or remark holds the keyword, highest number first; the list stays empty
// until "搜尋". A double click hands back the row's number.
//
//   if (const auto number = NewsletterLookup::pick(this, keyword)) showNumber(*number);

#include "service/recordlookup.h"

class NewsletterLookup final : public RecordLookup {
public:
    explicit NewsletterLookup(QWidget *owner = nullptr);

    /// Opens with `keyword` in its box; the number chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner, const QString &keyword);

    qdb::Dataset &newsletters() { return records(); }

    void search(const QString &keyword) override;
};
