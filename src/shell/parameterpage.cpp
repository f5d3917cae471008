/*
 * Edits the shown sysset rows of one company in a grid where only the value column can be typed
 * in. Typed values are checked, then copied or turned by applyValue into a display mask and
 * rounding pattern in sysset1 and sysset2. Rows are cached and sent in batches, both when a row is
 * posted and on save. showCompany must run first, because it opens the dataset and hooks the value
 * field. save recomputes the decimals rows against the current thousands box, writes them, then
 * saves the currency page if one is set.
 */
#include "shell/parameterpage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/numfmt.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/currencypage.h"

namespace {

// These three keys hold a count of decimals. Their rows get mask and pattern from decimalsRule.
bool isDecimalsKey(const QString &key)
{
    return key == QLatin1String("C001") || key == QLatin1String("C002") || key == QLatin1String("C003");
}

// For these keys the typed value is copied unchanged into sysset1.
bool isCopiedKey(const QString &key)
{
    return key == QLatin1String("C004") || key == QLatin1String("C005") || key == QLatin1String("C006");
}

} // namespace

ParameterPage::ParameterPage(QWidget *parent) : QWidget(parent), m_parameters(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("parameterPage"));
    m_parameters.setName(QStringLiteral("parameters"));
    // Edits stay in the dataset until write() sends them with updateBatch.
    m_parameters.setCachedUpdates(true);

    m_list = new StripedGrid(this);
    m_list->setObjectName(QStringLiteral("parameterList"));
    qui::DBGrid *g = m_list->grid();
    g->setReadOnly(false);
    qui::GridColumn name(QStringLiteral("sysname"), QStringLiteral("內容"), 160);
    name.readOnly = true;
    qui::GridColumn memo(QStringLiteral("sysmemo"), QStringLiteral("說明"), 160);
    memo.visible = false;
    // sysname is read-only and sysmemo is loaded but hidden, so sysval is the only column a user
    // can edit.
    g->setColumns({name, {QStringLiteral("sysval"), QStringLiteral("設定"), 100}, memo});
    // The grid cannot append rows, so the list holds exactly the company's rows.
    g->setAutoAppend(false);
    g->setDataset(&m_parameters);

    m_thousands = new QCheckBox(QStringLiteral("是否要千分位"), this);
    m_thousands->setObjectName(QStringLiteral("thousandsBox"));
    m_saveButton = new QToolButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveParametersButton"));
    m_saveButton->setText(QStringLiteral("存檔"));
    QObject::connect(m_saveButton, &QToolButton::clicked, this, [this] { save(); });
    m_notice = new QLabel(QStringLiteral("參數於下次登入後生效"), this);
    m_notice->setObjectName(QStringLiteral("notice"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_thousands);
    top->addWidget(m_saveButton);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_notice);

    // A row is written when it is left, as well as by "存檔".
    m_parameters.afterPost = [this](qdb::Dataset &) { write(); };
}

void ParameterPage::showCompany(const QString &comp)
{
    // Closing first lets the page switch to another company. prepareFields runs again after each
    // successful open.
    m_parameters.close();
    m_parameters.setSql(QStringLiteral("select * from sysset where comp = ? and sysshow = 'Y' order by sysno"));
    m_parameters.setParams({comp});
    if (qui::openOrReport(m_parameters))
        prepareFields();
    // The box follows the C001 row's sysset1, read straight from the connection whether or not
    // that row has sysshow 'Y'. A mask that contains "#" checks the box.
    const QVariant mask = Connections::instance()->main.scalar(
        QStringLiteral("select sysset1 from sysset where comp = ? and sysno = 'C001'"), {comp});
    m_thousands->setChecked(mask.toString().contains(QLatin1Char('#')));
}

void ParameterPage::prepareFields()
{
    qdb::Field &value = m_parameters.fieldByName(QStringLiteral("sysval"));
    // Decimals must be a whole number; other text is not taken.
    value.onSetText = [](qdb::Field &f, const QString &text) {
        const QString key = f.dataset().fieldByName(QStringLiteral("sysno")).asString();
        if (isDecimalsKey(key)) {
            bool ok = false;
            // The trimmed text must parse as an int. " 2 " is stored as "2", while "2.5" is
            // refused with a message and nothing is stored.
            text.trimmed().toInt(&ok);
            if (!ok) {
                qui::messageBox(QStringLiteral("'%1' 不是有效的整數!").arg(text), QStringLiteral("資料錯誤"),
                                QMessageBox::Critical);
                return false;
            }
            return f.setAsString(text.trimmed());
        }
        return f.setAsString(text);
    };
    // Every change of sysval recomputes the row's derived columns while the row is still in edit.
    value.onChange = [this](qdb::Field &f) { applyValue(f.dataset()); };
}

void ParameterPage::applyValue(qdb::Dataset &ds)
{
    const QString key = ds.fieldByName(QStringLiteral("sysno")).asString();
    const QString value = ds.fieldByName(QStringLiteral("sysval")).asString();
    if (isCopiedKey(key)) {
        ds.fieldByName(QStringLiteral("sysset1")).setAsString(value);
    } else if (isDecimalsKey(key)) {
        // A value that does not parse reaches decimalsRule as 0, since toInt returns 0 on failure.
        const quelt::DecimalsRule rule = quelt::decimalsRule(value.trimmed().toInt(), m_thousands->isChecked());
        ds.fieldByName(QStringLiteral("sysset1")).setAsString(rule.mask);
        ds.fieldByName(QStringLiteral("sysset2")).setAsString(rule.pattern);
    }
}

bool ParameterPage::save()
{
    if (m_parameters.isActive()) {
        // afterPost is taken out so that posting each recomputed row does not send a batch per
        // row. It is put back before the single write.
        auto afterPost = std::move(m_parameters.afterPost);
        m_parameters.afterPost = nullptr;
        if (m_parameters.isEditing())
            m_parameters.post();
        // Every decimals row is recomputed, not only edited ones, so toggling the thousands box
        // alone still reaches all three masks.
        m_parameters.first();
        while (!m_parameters.eof()) {
            if (isDecimalsKey(m_parameters.fieldByName(QStringLiteral("sysno")).asString())) {
                m_parameters.edit();
                applyValue(m_parameters);
                m_parameters.post();
            }
            m_parameters.next();
        }
        m_parameters.afterPost = std::move(afterPost);
        const bool written = write();
        // The cursor returns to the first row whether or not the write succeeded.
        m_parameters.first();
        if (!written)
            return false;
    }
    // The currency page is saved only after a successful write, or when the dataset is not open. A
    // failed write returns false before reaching it.
    return m_currencyPage ? m_currencyPage->save() : true;
}

bool ParameterPage::write()
{
    // With nothing pending, this succeeds without touching the database, as after a save with no
    // edits.
    if (!m_parameters.hasPendingChanges())
        return true;
    if (m_parameters.updateBatch())
        return true;
    qui::showDataError(m_parameters.lastError());
    return false;
}
