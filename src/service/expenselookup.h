#pragma once

// "應酬支出瀏覽" (Name "socrec"): the company's entertainment expenses whose
// date, party name, number or contact holds the keyword, highest number
// first; the list stays empty until "搜尋". A double click hands back the
// row's number; on an empty list it only closes.
//
//   if (const auto number = ExpenseLookup::pick(this)) showNumber(*number);

#include "service/recordlookup.h"

class ExpenseLookup final : public RecordLookup {
public:
    explicit ExpenseLookup(QWidget *owner = nullptr);

    /// The number chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner);

    qdb::Dataset &expenses() { return records(); }

    void search(const QString &keyword) override;
};
