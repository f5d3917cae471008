/*
 * A product-picking window over the `fortune` table, registered under "shprod2_britem", with a
 * category box added to ListPicker's top row. The constructor builds the box and columns, fills
 * the categories, then lists with an empty keyword. A keyword search and a category change each
 * replace the list through `openList`. `pickMany` runs the window modally and reads the picked
 * rows after it closes.
 */
#include "assets/assetbrowser.h"

#include <QHBoxLayout>
#include <QLabel>

#include "assets/assetlabelrules.h"
#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetBrowser, "shprod2_britem");

AssetBrowser::AssetBrowser(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("fortune"), QStringLiteral("*"), QStringLiteral("for_no"), 0, true})
{
    setObjectName(QStringLiteral("shprod2_britem"));
    setWindowTitle(QStringLiteral("選取產品"));
    fieldChooser()->hide();
    selectAllButton()->setText(QStringLiteral("全部選取"));
    chooseButton()->setText(QStringLiteral("選取後離開"));
    m_categories = new QComboBox(client());
    m_categories->setObjectName(QStringLiteral("categoryBox"));
    m_categories->setMinimumWidth(120);
    // Without a layout named topRow the two labels are never made and the box stays unplaced in
    // client().
    if (auto *top = client()->findChild<QHBoxLayout *>(QStringLiteral("topRow"))) {
        top->insertWidget(1, new QLabel(QStringLiteral("請輸入鍵字查詢,然後在名稱上按滑鼠一下便可選取"), client()));
        top->insertWidget(2, new QLabel(QStringLiteral("財產大類"), client()));
        top->insertWidget(3, m_categories);
    }
    setColumns({{QStringLiteral("for_no"), QStringLiteral("財產編號"), 100},
                {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 200},
                {QStringLiteral("for_cat"), QStringLiteral("財產大類"), 100},
                {QStringLiteral("for_tal"), QStringLiteral("數量"), 60}});

    const auto categories =
        quelt::assets::codeListNames(Connections::instance()->main, main_comp, QStringLiteral("FC"));
    // On a failed read the box stays empty and the error is shown, but the window still opens.
    if (categories)
        m_categories->addItems(*categories);
    else
        qui::showDataError(categories.message());
    // Clears the selection that addItems makes; the handler is connected after this, so
    // listCategory is not called.
    m_categories->setCurrentIndex(-1);
    connect(m_categories, &QComboBox::currentTextChanged, this, [this](const QString &text) { listCategory(text); });
    search(QString());
}

void AssetBrowser::search(const QString &keyword)
{
    const quelt::assets::Statement s = quelt::assets::labelAssetSearch(main_comp, keyword);
    openList(s.sql, s.params);
    selectAllButton()->setEnabled(true);
}

void AssetBrowser::listCategory(const QString &category)
{
    const quelt::assets::Statement s = quelt::assets::assetsOfCategory(main_comp, category);
    openList(s.sql, s.params);
    selectAllButton()->setEnabled(true);
}

void AssetBrowser::choose()
{
    // With nothing selected the window stays open.
    if (listGrid()->selectedCount() == 0)
        return; // stays open, no message
    finishWithChoice();
}

QList<PickedAsset> AssetBrowser::choices()
{
    return chosenRows<PickedAsset>(ChoiceOrder::Listed);
}

QList<PickedAsset> AssetBrowser::pickMany(QWidget *owner)
{
    // The browser lives until return, so choices() can still read its grid after the modal run
    // ends.
    AssetBrowser browser(owner);
    qui::execModal(browser);
    return browser.choices();
}
