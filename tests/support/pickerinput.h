#pragma once

// Driving the pickers as a user does: a click on a grid row, the product
// browser's choice of rows and the party picker's choice of a row.

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include <vector>

#include "master/partypicker.h"
#include "master/productbrowser.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "support/dialogscript.h"

namespace qtest {

/// A mouse click on a row of the grid (1-based).
inline void clickRow(qui::DBGrid *grid, int row)
{
    const QPoint at = grid->visualRect(grid->model()->index(row - 1, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &release);
}

/// Clicks `opener` ("選擇產品") and, in the product browser it opens,
/// chooses these rows of the list (1-based, in click order).
inline void chooseProducts(qui::MessageScript &script, QAbstractButton *opener, const std::vector<int> &rows)
{
    onDialog<ProductBrowser>(script, [rows](ProductBrowser &browser) {
        browser.show();
        for (int row : rows)
            clickRow(browser.listGrid(), row);
        browser.chooseButton()->click();
        return 0;
    });
    opener->click();
}

/// The next party picker chooses its row `row` (1-based; 0: it is left);
/// `kind` gets the party kind it showed (main_cus_type).
inline void pickParty(qui::MessageScript &script, int row, QString *kind)
{
    onDialog<PartyPicker>(script, [row, kind](PartyPicker &picker) {
        *kind = main_cus_type;
        if (row == 0) {
            picker.leave();
            return 0;
        }
        picker.resultList().setRecNo(row);
        picker.choose();
        return 1;
    });
}

} // namespace qtest
