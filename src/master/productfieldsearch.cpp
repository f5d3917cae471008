/*
 * Builds the custom-field product search on ListPicker, reusing ProductPicker's fields and
 * columns. The keyword box, field chooser and choose button are hidden. They are replaced by a
 * grid of three name/value combo pairs filled from item_def, plus the stopped-products box and the
 * search button. Changing a name combo refills its value combo. search() assembles selectHead(),
 * the conditions from addConditions and an order by item_no. pick runs the window modally and
 * returns choice().
 */
#include "master/productfieldsearch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/productpicker.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ProductFieldSearch, "shprod3");

ProductFieldSearch::ProductFieldSearch(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("item"), ProductPicker::resultFields(), QStringLiteral("item_no"),
                         ProductPicker::ChooserColumns, false})
{
    setObjectName(QStringLiteral("shprod3"));
    setWindowTitle(QStringLiteral("產品搜尋"));
    resize(700, 560);
    // Searching is by criteria only, so the keyword and chooser controls are hidden.
    keywordEdit()->hide();
    fieldChooser()->hide();
    chooseButton()->hide();

    m_showStopped = new QCheckBox(QStringLiteral("顯示停售商品"), client());
    m_showStopped->setObjectName(QStringLiteral("showStoppedBox"));
    auto *criteria = new QGridLayout;
    qdb::Connection &conn = Connections::instance()->main;
    QStringList names;
    for (const QVariantList &row :
         conn.rows(QStringLiteral("select def_name from item_def where comp = ? group by def_name order by def_name"),
                   {main_comp}))
        names << row.value(0).toString();
    // Each row holds a name combo with every distinct field name of the company and an empty value
    // combo.
    for (int i = 0; i < 3; ++i) {
        m_names[size_t(i)] = new QComboBox(client());
        m_names[size_t(i)]->setObjectName(QStringLiteral("nameBox%1").arg(i + 1));
        m_names[size_t(i)]->setEditable(true);
        m_names[size_t(i)]->addItems(names);
        // The name combo starts empty and is connected only afterwards, so building it triggers no
        // fillValues.
        m_names[size_t(i)]->setCurrentIndex(-1);
        m_values[size_t(i)] = new QComboBox(client());
        m_values[size_t(i)]->setObjectName(QStringLiteral("valueBox%1").arg(i + 1));
        m_values[size_t(i)]->setEditable(true);
        criteria->addWidget(new QLabel(QStringLiteral("選擇欄位"), client()), i, 0);
        criteria->addWidget(m_names[size_t(i)], i, 1);
        criteria->addWidget(new QLabel(QStringLiteral("選擇內容"), client()), i, 2);
        criteria->addWidget(m_values[size_t(i)], i, 3);
        connect(m_names[size_t(i)], &QComboBox::currentTextChanged, this, [this, i] { fillValues(i); });
    }
    // "搜尋" sits below the criteria.
    criteria->addWidget(m_showStopped, 3, 1);
    // The base window's search button is moved into the criteria grid, below the value column.
    criteria->addWidget(searchButton(), 3, 3);
    // The criteria are shown only when the client's layout is a QVBoxLayout, inserted above
    // everything else.
    if (auto *layout = qobject_cast<QVBoxLayout *>(client()->layout()))
        layout->insertLayout(0, criteria);

    setColumns(ProductPicker::gridColumns());
    // A key that produces text, without Ctrl or Alt, chooses the current row. Any other key
    // returns false, leaving it to the grid, so arrows still move.
    listGrid()->onKeyPress = [this](QKeyEvent *event) {
        if (event->text().isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        choose();
        return true;
    };
    // No list until the first search.
}

// Lists the distinct values stored for the name now in row `criterion`; an empty name simply finds
// none.
void ProductFieldSearch::fillValues(int criterion)
{
    QComboBox *values = m_values[size_t(criterion)];
    values->clear();
    qdb::Connection &conn = Connections::instance()->main;
    for (const QVariantList &row : conn.rows(QStringLiteral("select def_text from item_def where comp = ? and "
                                                            "def_name = ? group by def_text order by def_text"),
                                             {main_comp, m_names[size_t(criterion)]->currentText()}))
        values->addItem(row.value(0).toString());
    // Leaves the value empty, so the changed criterion adds no condition until a value is picked.
    values->setCurrentIndex(-1);
}

void ProductFieldSearch::addConditions(QString &sql, QVariantList &params) const
{
    if (!m_showStopped->isChecked())
        sql += QStringLiteral(" and item_open = 'Y'");
    qdb::Connection &conn = Connections::instance()->main;
    for (int i = 0; i < 3; ++i) {
        // A row without a value is skipped even when a name is chosen.
        const QString value = m_values[size_t(i)]->currentText();
        if (value.isEmpty())
            continue;
        // The products having this field value; none adds no condition.
        const auto rows =
            conn.rows(QStringLiteral("select item_no from item_def where comp = ? and def_name = ? and def_text = ?"),
                      {main_comp, m_names[size_t(i)]->currentText(), value});
        // A value no product has is dropped instead of emptying the list. For example, criteria
        // A=X (no matches) and B=Y narrow the list by B=Y alone.
        if (rows.empty())
            continue;
        // The parameters are appended in the subquery's placeholder order: company, name, value.
        sql += QStringLiteral(" and item_no in (select item_no from item_def where comp = ? and def_name = ? "
                              "and def_text = ?)");
        params << main_comp << m_names[size_t(i)]->currentText() << value;
    }
}

void ProductFieldSearch::prepareFields()
{
    resultList().fieldByName(QStringLiteral("item_p0")).setDisplayFormat(QStringLiteral("0.0"));
}

// The keyword is ignored; params starts with main_comp for selectHead's company placeholder.
void ProductFieldSearch::search(const QString &)
{
    QString sql = selectHead();
    QVariantList params{main_comp};
    addConditions(sql, params);
    openList(sql + QStringLiteral(" order by item_no"), params);
}

// Finishes even when the list is empty or was never opened.
void ProductFieldSearch::choose()
{
    finishWithChoice();
}

std::optional<PickedProduct> ProductFieldSearch::choice()
{
    return chosenRow<PickedProduct>();
}

std::optional<PickedProduct> ProductFieldSearch::pick(QWidget *owner)
{
    // The picker is read with choice() after execModal returns, while still on the stack.
    ProductFieldSearch picker(owner);
    qui::execModal(picker);
    return picker.choice();
}
