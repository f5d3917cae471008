#pragma once

// The repair catalogue ("維修資料設定", Name "service_base"): the company's
// services that repair orders charge, edited as one grid of category (a
// pick list of the categories in use), item and standard amount. "存檔"
// drops rows without category or item and numbers the rest "01", "02"...;
// "刪除" asks first and then writes every pending change, whatever the
// answer; the toolbar search finds a keyword in category or item.

#include "service/repaircatalogue.h"
#include "shell/recordwindow.h"

class QLabel;

class RepairCatalogueWindow final : public RecordWindow {
public:
    explicit RepairCatalogueWindow(QWidget *owner = nullptr);

    quelt::repair::RepairCatalogue &catalogue() { return m_catalogue; }
    qui::DBGrid *grid() const { return m_grid; }

    void search(const QString &text) override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void updateActions() override;
    bool confirmLeave() override;

private:
    void loadCategories();

    quelt::repair::RepairCatalogue m_catalogue;
    QLabel *m_title;
    qui::DBGrid *m_grid;
};
