/*
 * Builds and drives the address wizard. Five AddressCombo boxes cascade over ZIPCODE. Editing a
 * box's text runs its change step, which empties the boxes below it, refills them through
 * distinctValues, and then calls compose to rewrite the address as "(zip)citydistrictroad". fill
 * raises m_filling so that its own text changes do not start the steps again. Keypad buttons
 * append their captions to the address. "確定" stores the text in m_address, which pick() returns.
 */
#include "master/addresswizard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "master/zipcodeeditor.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

namespace {

// The keypad in its four rows, left to right.
const std::vector<std::vector<const char *>> &keypadRows()
{
    // Built once. The four rows hold 13, 13, 13 and 11 captions, and keypad object names are
    // numbered in this order, so "key0" is "一" and "key49" is "信箱".
    static const std::vector<std::vector<const char *>> rows = {
        {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "＊", "Ｂ", "～"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "，", "Ｆ", "－"},
        {"區", "里", "村", "鄰", "路", "段", "街", "巷", "弄", "衖", "號", "樓", "之"},
        {"東", "南", "西", "北", "院", "棟", "座", "間", "室", "郵政", "信箱"},
    };
    return rows;
}

} // namespace

AddressCombo::AddressCombo(QWidget *parent) : QComboBox(parent)
{
    // The box is editable so that typing fires editTextChanged and runs the cascade. NoInsert
    // keeps typed text out of the list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(140);
}

void AddressCombo::showPopup()
{
    // The hook runs before the list shows and only warns; the list still drops down afterwards.
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

AddressWizard::AddressWizard(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("addr1"));
    setWindowTitle(QStringLiteral("地址輸入精靈V0.1"));
    qui::setBackground(this, 0xF0CAA6);
    setFont(qui::mingFont(16));

    m_addressEdit = new QPlainTextEdit(this);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_addressEdit->setFixedHeight(60);
    m_backspaceButton = new QPushButton(QStringLiteral("<--"), this);
    m_backspaceButton->setObjectName(QStringLiteral("backspaceButton"));

    auto combo = [this](const char *name) {
        auto *c = new AddressCombo(this);
        c->setObjectName(QString::fromUtf8(name));
        return c;
    };
    m_cityBox = combo("cityBox");
    m_districtBox = combo("districtBox");
    m_zipBox = combo("zipBox");
    m_roadBox = combo("roadBox");
    m_numberBox = combo("numberBox");

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("地址"), this));
    top->addWidget(m_addressEdit, 1);
    top->addWidget(m_backspaceButton);

    auto *boxes = new QGridLayout;
    const std::pair<const char *, AddressCombo *> labelled[] = {{"縣(市)", m_cityBox},
                                                                {"鄉鎮區(市)", m_districtBox},
                                                                {"郵遞區號", m_zipBox},
                                                                {"街路村里", m_roadBox},
                                                                {"號碼範圍", m_numberBox}};
    int col = 0;
    for (const auto &[label, box] : labelled) {
        boxes->addWidget(new QLabel(QString::fromUtf8(label), this), 0, col);
        boxes->addWidget(box, 1, col);
        ++col;
    }

    auto *pad = new QGridLayout;
    int row = 0;
    for (const auto &keys : keypadRows()) {
        int c = 0;
        for (const char *caption : keys) {
            auto *b = new QPushButton(QString::fromUtf8(caption), this);
            // The number is taken from m_keypad.size() before push_back, which gives each key the
            // next index in order from 0 up.
            b->setObjectName(QStringLiteral("key%1").arg(m_keypad.size()));
            b->setAutoDefault(false);
            b->setFixedSize(44, 32);
            const QString text = b->text();
            // The caption is captured by value, so a click appends exactly the text the button was
            // given.
            connect(b, &QPushButton::clicked, this, [this, text] { typeKey(text); });
            m_keypad.push_back(b);
            pad->addWidget(b, row, c++);
        }
        ++row;
    }

    m_editTableButton = new QPushButton(QStringLiteral("編修資料庫"), this);
    m_editTableButton->setObjectName(QStringLiteral("editTableButton"));
    m_restartButton = new QPushButton(QStringLiteral("重新輸入"), this);
    m_restartButton->setObjectName(QStringLiteral("restartButton"));
    m_confirmButton = new QPushButton(QStringLiteral("確定"), this);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    for (QPushButton *b : {m_backspaceButton, m_editTableButton, m_restartButton, m_confirmButton})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_editTableButton);
    bottom->addStretch();
    bottom->addWidget(m_restartButton);
    bottom->addWidget(m_confirmButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addLayout(pad);
    layout->addLayout(bottom);

    // Steps run only on edits that fill() did not make. Without the m_filling check, a refill
    // inside one step would start the other boxes' steps in turn.
    auto changed = [this](QComboBox *box, void (AddressWizard::*step)()) {
        connect(box, &QComboBox::editTextChanged, this, [this, step] {
            if (!m_filling)
                (this->*step)();
        });
    };
    changed(m_cityBox, &AddressWizard::cityChanged);
    changed(m_districtBox, &AddressWizard::districtChanged);
    changed(m_zipBox, &AddressWizard::zipChanged);
    changed(m_roadBox, &AddressWizard::roadChanged);
    changed(m_numberBox, &AddressWizard::numberChanged);
    // These hooks only warn when the box they depend on is empty; they do not stop the list from
    // opening.
    const auto needCity = [this] {
        if (m_cityBox->currentText().isEmpty())
            qui::showMessage(QStringLiteral("請先選擇縣（市）！"));
    };
    m_districtBox->onDropDown = needCity;
    m_zipBox->onDropDown = needCity;
    m_roadBox->onDropDown = needCity;
    m_numberBox->onDropDown = [this] {
        if (m_roadBox->currentText().isEmpty())
            qui::showMessage(QStringLiteral("請先選擇街路村里！"));
    };
    connect(m_backspaceButton, &QPushButton::clicked, this, [this] { deleteLastCharacter(); });
    connect(m_editTableButton, &QPushButton::clicked, this, [this] { editZipTable(); });
    connect(m_restartButton, &QPushButton::clicked, this, [this] { restart(); });
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirm(); });

    // This runs after every connection is made. Because fill() holds m_filling, loading the cities
    // does not start cityChanged.
    fillCities();
}

// m_address is set only by confirm(), so a wizard closed by its close box yields nullopt. A
// confirmed but empty address also yields nullopt.
std::optional<QString> AddressWizard::pick(QWidget *owner)
{
    AddressWizard wizard(owner);
    qui::execModal(wizard);
    std::optional<QString> address = wizard.address();
    if (!address || address->isEmpty())
        return std::nullopt;
    return address;
}

QPushButton *AddressWizard::key(const QString &caption) const
{
    // Returns the first button in keypad order whose text matches.
    for (QPushButton *b : m_keypad)
        if (b->text() == caption)
            return b;
    return nullptr;
}

qdb::Connection *AddressWizard::zip()
{
    // When the connection is not open, the error is shown once per wizard (m_zipWarned) and
    // nullptr is returned. Every distinctValues call then gives an empty list, so the boxes stay
    // empty.
    qdb::Connection &c = Connections::instance()->zipcode();
    if (c.isOpen())
        return &c;
    if (!m_zipWarned) {
        m_zipWarned = true;
        quelt::dataError(QStringLiteral("郵遞區號資料庫無法開啟!\n") + c.lastError());
    }
    return nullptr;
}

QStringList AddressWizard::distinctValues(const QString &column, const QStringList &where, const QVariantList &values)
{
    qdb::Connection *c = zip();
    if (!c)
        return {};
    // Each value once, in the order the file holds them (north to south as
    // shipped); empty values are no choice.
    QString sql = QStringLiteral("select %1 from ZIPCODE where %1 <> ''").arg(column);
    for (const QString &w : where)
        sql += QStringLiteral(" and %1 = ?").arg(w);
    // group by keeps one row per value, and min(qrowid) sorts each value by its earliest row.
    sql += QStringLiteral(" group by %1 order by min(qrowid)").arg(column);
    QStringList list;
    for (const QVariantList &r : c->rows(sql, values))
        list << r.value(0).toString();
    return list;
}

void AddressWizard::fill(QComboBox *box, const QStringList &values, bool empty)
{
    // setCurrentIndex(-1) leaves no item selected before the text is set. For example, values
    // {"100","103"} with empty false show "103", while an empty list shows nothing.
    m_filling = true;
    box->clear();
    box->addItems(values);
    box->setCurrentIndex(-1);
    box->setEditText(empty || values.isEmpty() ? QString() : values.last());
    m_filling = false;
}

void AddressWizard::clearBox(QComboBox *box)
{
    fill(box, {}, true);
}

void AddressWizard::compose()
{
    // compose() overwrites the whole memo, so keypad text typed earlier is lost whenever a box's
    // step runs. The house-number box is not part of the composed text.
    m_addressEdit->setPlainText(QLatin1Char('(') + m_zipBox->currentText() + QLatin1Char(')') + m_cityBox->currentText()
                                + m_districtBox->currentText() + m_roadBox->currentText());
}

void AddressWizard::fillCities()
{
    fill(m_cityBox, distinctValues(QStringLiteral("CITY"), {}, {}), true);
}

// All four lower boxes are emptied first. District, zip and road are then listed for the city with
// blank text, and the number box stays empty.
void AddressWizard::cityChanged()
{
    for (QComboBox *b : {m_districtBox, m_zipBox, m_roadBox, m_numberBox})
        clearBox(b);
    const QString city = m_cityBox->currentText();
    fill(m_districtBox, distinctValues(QStringLiteral("AREA"), {QStringLiteral("CITY")}, {city}), true);
    fill(m_zipBox, distinctValues(QStringLiteral("ZIP"), {QStringLiteral("CITY")}, {city}), true);
    fill(m_roadBox, distinctValues(QStringLiteral("ROAD"), {QStringLiteral("CITY")}, {city}), true);
    compose();
}

void AddressWizard::districtChanged()
{
    for (QComboBox *b : {m_zipBox, m_roadBox, m_numberBox})
        clearBox(b);
    const QString city = m_cityBox->currentText();
    const QString area = m_districtBox->currentText();
    // Every district of Taiwan has one three-digit code: the district alone
    // gives the zip, as the file is shipped without roads.
    const QStringList zips =
        distinctValues(QStringLiteral("ZIP"), {QStringLiteral("AREA"), QStringLiteral("CITY")}, {area, city});
    // The zip text is filled in only when exactly one code matches. With zero or several matches
    // the box lists them but shows nothing. The fill does not start zipChanged.
    fill(m_zipBox, zips, zips.size() != 1);
    fill(m_roadBox,
         distinctValues(QStringLiteral("ROAD"), {QStringLiteral("CITY"), QStringLiteral("AREA")}, {city, area}), true);
    compose();
}

void AddressWizard::zipChanged()
{
    // A zip empties every other box, the city box included. Then each box is refilled from that
    // zip's rows and shows the last value read. A zip that matches no row leaves them all empty.
    for (QComboBox *b : {m_cityBox, m_districtBox, m_roadBox, m_numberBox})
        clearBox(b);
    // A zip code fills in its city and district (the boxes show the last
    // value read).
    const QString zipCode = m_zipBox->currentText();
    const QStringList where{QStringLiteral("ZIP")};
    fill(m_cityBox, distinctValues(QStringLiteral("CITY"), where, {zipCode}), false);
    fill(m_districtBox, distinctValues(QStringLiteral("AREA"), where, {zipCode}), false);
    fill(m_roadBox, distinctValues(QStringLiteral("ROAD"), where, {zipCode}), false);
    fill(m_numberBox, distinctValues(QStringLiteral("NUM"), where, {zipCode}), false);
    compose();
}

void AddressWizard::roadChanged()
{
    clearBox(m_numberBox);
    const QString city = m_cityBox->currentText();
    const QString road = m_roadBox->currentText();
    // The district is looked up from city and road only while it is blank; a district already
    // chosen is kept. The number list is then filtered by road and district, not by city.
    if (m_districtBox->currentText().isEmpty()) // the road fills in its district
        fill(m_districtBox,
             distinctValues(QStringLiteral("AREA"), {QStringLiteral("CITY"), QStringLiteral("ROAD")}, {city, road}),
             false);
    fill(m_numberBox,
         distinctValues(QStringLiteral("NUM"), {QStringLiteral("ROAD"), QStringLiteral("AREA")},
                        {road, m_districtBox->currentText()}),
         true);
    compose();
}

void AddressWizard::numberChanged()
{
    // Nothing is cleared here. Matching zips are added to the zip box's list and the last one is
    // shown; with no match the zip box is left as it was.
    const QStringList zips =
        distinctValues(QStringLiteral("ZIP"), {QStringLiteral("NUM"), QStringLiteral("ROAD"), QStringLiteral("AREA")},
                       {m_numberBox->currentText(), m_roadBox->currentText(), m_districtBox->currentText()});
    if (!zips.isEmpty()) {
        m_filling = true;
        m_zipBox->addItems(zips);
        m_zipBox->setEditText(zips.last());
        m_filling = false;
    }
    compose();
}

void AddressWizard::typeKey(const QString &text)
{
    m_addressEdit->setPlainText(m_addressEdit->toPlainText() + text);
}

void AddressWizard::deleteLastCharacter()
{
    // Only the first line is shortened; any later lines are kept as they are. An empty memo splits
    // into one empty line, so nothing is cut.
    QStringList lines = m_addressEdit->toPlainText().split(QLatin1Char('\n'));
    QString &first = lines.first();
    if (!first.isEmpty()) {
        // One character, whole (a character outside the basic plane is two
        // code units).
        int cut = 1;
        if (first.size() >= 2 && first.at(first.size() - 1).isLowSurrogate()
            && first.at(first.size() - 2).isHighSurrogate())
            cut = 2;
        first.chop(cut);
    }
    m_addressEdit->setPlainText(lines.join(QLatin1Char('\n')));
}

void AddressWizard::restart()
{
    // clearBox() goes through fill(), so emptying the boxes starts no steps. The city list is then
    // loaded again.
    m_addressEdit->clear();
    for (QComboBox *b : {m_cityBox, m_districtBox, m_zipBox, m_roadBox, m_numberBox})
        clearBox(b);
    fillCities();
}

void AddressWizard::confirm()
{
    // The text is stored even when empty; pick() is what turns an empty address into nothing.
    m_address = m_addressEdit->toPlainText();
    accept();
}

void AddressWizard::editZipTable()
{
    // The editor opens with no parent. The wizard's box lists keep their earlier contents until a
    // change step reruns.
    ZipCodeEditor editor(nullptr);
    qui::execModal(editor);
}
