#pragma once

// The colour and size choice ("選取規格") of a document line: the colours
// and the sizes of one product side by side. A value typed over a row is
// what the caller takes; nothing is written back. "選取" and the close box
// both close, handing back the current colour and the current size (each
// only when its list has rows).

#include <QLabel>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

#include <optional>

extern QString shitype_item_no;
extern QString shitype_item_name;

class ColourSizePicker : public SearchDialog {
public:
    struct Choice {
        std::optional<QString> colour;
        std::optional<QString> size;
    };

    explicit ColourSizePicker(QWidget *owner = nullptr);

    /// Shows the choice for a product; what the line should take.
    static Choice pick(QWidget *owner, const QString &itemNo, const QString &itemName);
    Choice choice();

    qdb::Dataset &colours() { return m_colours; }
    qdb::Dataset &sizes() { return m_sizes; }
    StripedGrid *colourGrid() const { return m_colourGrid; }
    StripedGrid *sizeGrid() const { return m_sizeGrid; }
    QLabel *productLabel() const { return m_productLabel; }

    void leave() override;

protected:
    void reject() override;

private:
    qdb::Dataset m_colours; // item_type1, held in memory only
    qdb::Dataset m_sizes;   // item_type2, held in memory only
    QLabel *m_productLabel;
    StripedGrid *m_colourGrid;
    StripedGrid *m_sizeGrid;
};
