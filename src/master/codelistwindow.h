#pragma once

// Common code lists ("常用類別設定", program code A04): the `catlog` entries of
// nineteen kinds, one tab each. One kind is loaded at a time; changing the
// tab drops what was not saved.

#include <QLabel>
#include <QTabWidget>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "shell/recordwindow.h"

#include <vector>

/// One code list: its tab caption and its `cat_type`.
struct CatKind {
    const char *caption;
    const char *catType;
};

class CodeListWindow : public RecordWindow {
public:
    explicit CodeListWindow(QWidget *owner = nullptr);

    /// The kinds in tab order.
    static const std::vector<CatKind> &kinds();
    /// The `cat_type` of a tab caption, or empty.
    static QString catTypeOf(const QString &caption);

    /// The shown kind's entries by name, edited in memory until "存檔".
    qdb::Dataset &entries() { return m_entries; }
    QTabWidget *kindTabs() const { return m_kindTabs; }

    QString kind() const { return m_kind; }
    int counter() const { return m_counter; }

    void save() override;

protected:
    void saveFailed(const QString &error) override;

private:
    /// Reads the entries of the kind whose tab is shown.
    void loadKind();

    qdb::Dataset m_entries;
    QLabel *m_title;
    QTabWidget *m_kindTabs;
    std::vector<qui::DBGrid *> m_grids; // one per tab, all on m_entries
    QString m_kind;
    int m_counter = 0;
};
