#pragma once

// Common code lists ("常用類別設定", program code A04): the `catlog` entries of
// nineteen kinds, one tab each. One kind is loaded at a time; changing the
// tab drops what was not saved.

#include <QLabel>
#include <QTabWidget>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "shell/base.h"

#include <vector>

/// One code list: its tab caption and its `cat_type`.
struct CatKind {
    const char *caption;
    const char *catType;
};

class Tcustype : public Tbase {
public:
    explicit Tcustype(QWidget *owner = nullptr);

    /// The kinds in tab order.
    static const std::vector<CatKind> &kinds();
    /// The `cat_type` of a tab caption, or empty.
    static QString catTypeOf(const QString &caption);

    qdb::Dataset catQuery;     // the shown kind's entries by name, cached updates
    QLabel *Label1;            // title
    QTabWidget *PageControl1;
    std::vector<qui::DBGrid *> grids;   // one per tab, all on catQuery

    QString kind() const { return m_kind; }
    int counter() const { return m_counter; }

    void FormCreate();
    void PageControl1Change();
    void CheckBtnState();

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;

private:
    void loadKind();

    QString m_kind;
    int m_counter = 0;
};
