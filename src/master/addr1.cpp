/*
 * A modal address wizard: five editable boxes (city, district, zip, road, number range) are filled
 * from distinct values of the ZIPCODE table on the zip-code connection, and a change in one clears
 * the boxes it governs and refills them from what is chosen. After each change compose writes the
 * zip, city, district and road into the memo, which the keypad extends character by character and
 * the <-- button shortens. m_filling is set while a box is refilled, so the refill's own text
 * change starts no further cascade. The result leaves through the global addr1_address, which the
 * constructor clears, 確定 sets, and pick reads once the dialog closes.
 */
#include "master/addr1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "master/addr2.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"

// Cleared by each new wizard and set only by 確定, so it holds the last confirmed text until the
// next wizard is built.
QString addr1_address;

namespace {

// Object name and caption of one keypad key.
struct KeyDef {
    const char *name;
    const char *text;
};

// The keypad in its four rows, left to right.
const std::vector<std::vector<KeyDef>> &keypadRows()
{
    // Built once on first use; rows of 13, 13, 13 and 11 keys, each placed by its row and position
    // in the grid.
    static const std::vector<std::vector<KeyDef>> rows = {
        {{"Button4", "一"}, {"Button5", "二"}, {"Button6", "三"}, {"Button1", "四"},
         {"Button2", "五"}, {"Button3", "六"}, {"Button7", "七"}, {"Button8", "八"},
         {"Button9", "九"}, {"Button10", "十"}, {"Button11", "＊"}, {"Button12", "Ｂ"},
         {"Button13", "～"}},
        {{"Button17", "1"}, {"Button18", "2"}, {"Button19", "3"}, {"Button14", "4"},
         {"Button15", "5"}, {"Button16", "6"}, {"Button20", "7"}, {"Button21", "8"},
         {"Button22", "9"}, {"Button23", "0"}, {"Button24", "，"}, {"Button25", "Ｆ"},
         {"Button26", "－"}},
        {{"Button30", "區"}, {"Button31", "里"}, {"Button32", "村"}, {"Button27", "鄰"},
         {"Button28", "路"}, {"Button29", "段"}, {"Button33", "街"}, {"Button34", "巷"},
         {"Button35", "弄"}, {"Button36", "衖"}, {"Button37", "號"}, {"Button38", "樓"},
         {"Button39", "之"}},
        {{"Button43", "東"}, {"Button44", "南"}, {"Button45", "西"}, {"Button40", "北"},
         {"Button41", "院"}, {"Button42", "棟"}, {"Button46", "座"}, {"Button47", "間"},
         {"Button48", "室"}, {"Button49", "郵政"}, {"Button51", "信箱"}},
    };
    return rows;
}

} // namespace

TAddrCombo::TAddrCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // NoInsert: text typed into the box is not added to its list.
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(140);
}

void TAddrCombo::showPopup()
{
    // The hook runs first, and the list opens afterwards whatever it does.
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

Taddr1::Taddr1(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("addr1"));
    setWindowTitle(QStringLiteral("地址輸入精靈V0.1"));
    qui::setBackground(this, 0xF0CAA6);
    setFont(qui::mingFont(16));
    // A wizard that is left without "確定" hands back nothing.
    addr1_address.clear();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(60);
    Button54 = new QPushButton(QStringLiteral("<--"), this);
    Button54->setObjectName(QStringLiteral("Button54"));

    auto combo = [this](const char *name) {
        auto *c = new TAddrCombo(this);
        c->setObjectName(QString::fromUtf8(name));
        return c;
    };
    DCB1 = combo("DCB1");
    DCB2 = combo("DCB2");
    DCB3 = combo("DCB3");
    DCB4 = combo("DCB4");
    DCB5 = combo("DCB5");

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("地址"), this));
    top->addWidget(Memo1, 1);
    top->addWidget(Button54);

    auto *boxes = new QGridLayout;
    const std::pair<const char *, TAddrCombo *> labelled[] = {
        {"縣(市)", DCB1}, {"鄉鎮區(市)", DCB2}, {"郵遞區號", DCB3}, {"街路村里", DCB4}, {"號碼範圍", DCB5}};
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
        for (const KeyDef &k : keys) {
            auto *b = new QPushButton(QString::fromUtf8(k.text), this);
            b->setObjectName(QString::fromUtf8(k.name));
            // No keypad key becomes the dialog's default button, so Enter presses none of them.
            b->setAutoDefault(false);
            b->setFixedSize(44, 32);
            const QString text = b->text();
            // The caption is copied at connect time, so each key appends its own text.
            connect(b, &QPushButton::clicked, this, [this, text] { keyClick(text); });
            keypad.push_back(b);
            pad->addWidget(b, row, c++);
        }
        ++row;
    }

    Button55 = new QPushButton(QStringLiteral("編修資料庫"), this);
    Button55->setObjectName(QStringLiteral("Button55"));
    Button52 = new QPushButton(QStringLiteral("重新輸入"), this);
    Button52->setObjectName(QStringLiteral("Button52"));
    Button53 = new QPushButton(QStringLiteral("確定"), this);
    Button53->setObjectName(QStringLiteral("Button53"));
    // The same holds for the action buttons, so Enter neither confirms nor clears.
    for (QPushButton *b : {Button54, Button55, Button52, Button53})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button55);
    bottom->addStretch();
    bottom->addWidget(Button52);
    bottom->addWidget(Button53);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addLayout(pad);
    layout->addLayout(bottom);

    // editTextChanged fires for typing and for clear or setEditText alike; while fill runs
    // m_filling is set, so only the user's edits start a step, and each keystroke in a box runs
    // that step anew.
    auto changed = [this](QComboBox *box, void (Taddr1::*step)()) {
        connect(box, &QComboBox::editTextChanged, this, [this, step] {
            if (!m_filling)
                (this->*step)();
        });
    };
    changed(DCB1, &Taddr1::DCB1Change);
    changed(DCB2, &Taddr1::DCB2Change);
    changed(DCB3, &Taddr1::DCB3Change);
    changed(DCB4, &Taddr1::DCB4Change);
    changed(DCB5, &Taddr1::DCB5Change);
    // Only a warning: the list still opens after it.
    const auto needCity = [this] {
        if (DCB1->currentText().isEmpty())
            qui::showMessage(QStringLiteral("請先選擇縣（市）！"));
    };
    DCB2->onDropDown = needCity;
    DCB3->onDropDown = needCity;
    DCB4->onDropDown = needCity;
    DCB5->onDropDown = [this] {
        if (DCB4->currentText().isEmpty())
            qui::showMessage(QStringLiteral("請先選擇街路村里！"));
    };
    connect(Button54, &QPushButton::clicked, this, [this] { Button54Click(); });
    connect(Button55, &QPushButton::clicked, this, [this] { Button55Click(); });
    connect(Button52, &QPushButton::clicked, this, [this] { Button52Click(); });
    connect(Button53, &QPushButton::clicked, this, [this] { Button53Click(); });

    // Run after the connections are made; fill sets m_filling, so loading the cities starts no
    // DCB1Change.
    FormCreate();
}

bool Taddr1::pick(QWidget *owner, QString *address)
{
    Taddr1 wizard(owner);
    qui::execModal(wizard);
    // Not confirmed, or confirmed with an empty memo, returns false and leaves *address untouched.
    if (!wizard.confirmed() || addr1_address.isEmpty())
        return false;
    *address = addr1_address;
    return true;
}

QPushButton *Taddr1::key(const QString &caption) const
{
    // The first keypad button with that caption, or null when no key shows it.
    for (QPushButton *b : keypad)
        if (b->text() == caption)
            return b;
    return nullptr;
}

qdb::Connection *Taddr1::zip()
{
    qdb::Connection &c = DataModule1->zipcode();
    if (c.isOpen())
        return &c;
    // One warning per wizard: m_zipWarned belongs to this dialog, so each lookup after the first
    // fails quietly with an empty list.
    if (!m_zipWarned) {
        m_zipWarned = true;
        quelt::dataError(QStringLiteral("郵遞區號資料庫無法開啟!\n") + c.lastError());
    }
    return nullptr;
}

QStringList Taddr1::distinctValues(const QString &column, const QStringList &where,
                                   const QVariantList &values)
{
    qdb::Connection *c = zip();
    // No connection gives an empty list, which fill turns into an empty box.
    if (!c)
        return {};
    // Each value once, in the order the file holds them (north to south as
    // shipped); empty values are no choice.
    QString sql = QStringLiteral("select %1 from ZIPCODE where %1 <> ''").arg(column);
    // Column names go into the text while their values are bound by position, where[i] pairing
    // with values[i]: AREA with where {CITY} reads select AREA from ZIPCODE where AREA <> '' and
    // CITY = ? group by AREA order by min(qrowid).
    for (const QString &w : where)
        sql += QStringLiteral(" and %1 = ?").arg(w);
    sql += QStringLiteral(" group by %1 order by min(qrowid)").arg(column);
    QStringList list;
    for (const QVariantList &r : c->rows(sql, values))
        list << r.value(0).toString();
    return list;
}

void Taddr1::fill(QComboBox *box, const QStringList &values, bool empty)
{
    m_filling = true;
    box->clear();
    box->addItems(values);
    // No item is selected; only the edit text is set, to nothing or the last value, so values {A,
    // B} with empty false leave the box showing B.
    box->setCurrentIndex(-1);
    box->setEditText(empty || values.isEmpty() ? QString() : values.last());
    m_filling = false;
}

void Taddr1::clearBox(QComboBox *box)
{
    fill(box, {}, true);
}

void Taddr1::compose()
{
    // The memo is rewritten whole, so keypad text added before a box change is replaced; DCB5 is
    // never part of it, and zip 100 with city X alone gives (100)X.
    Memo1->setPlainText(QLatin1Char('(') + DCB3->currentText() + QLatin1Char(')') + DCB1->currentText()
                        + DCB2->currentText() + DCB4->currentText());
}

void Taddr1::FormCreate()
{
    fill(DCB1, distinctValues(QStringLiteral("CITY"), {}, {}), true);
}

void Taddr1::DCB1Change()
{
    // A new city voids every box below it; the district, zip and road lists then come from the
    // city alone and are shown empty.
    for (QComboBox *b : {DCB2, DCB3, DCB4, DCB5})
        clearBox(b);
    const QString city = DCB1->currentText();
    fill(DCB2, distinctValues(QStringLiteral("AREA"), {QStringLiteral("CITY")}, {city}), true);
    fill(DCB3, distinctValues(QStringLiteral("ZIP"), {QStringLiteral("CITY")}, {city}), true);
    fill(DCB4, distinctValues(QStringLiteral("ROAD"), {QStringLiteral("CITY")}, {city}), true);
    compose();
}

void Taddr1::DCB2Change()
{
    for (QComboBox *b : {DCB3, DCB4, DCB5})
        clearBox(b);
    const QString city = DCB1->currentText();
    const QString area = DCB2->currentText();
    // Every district of Taiwan has one three-digit code: the district alone
    // gives the zip, as the file is shipped without roads.
    const QStringList zips = distinctValues(QStringLiteral("ZIP"), {QStringLiteral("AREA"), QStringLiteral("CITY")}, {area, city});
    // A zip is shown only when the district yields exactly one; two or none leave the zip box
    // empty with its list.
    fill(DCB3, zips, zips.size() != 1);
    fill(DCB4, distinctValues(QStringLiteral("ROAD"), {QStringLiteral("CITY"), QStringLiteral("AREA")}, {city, area}), true);
    compose();
}

void Taddr1::DCB3Change()
{
    // DCB1 and DCB2 are cleared and refilled too, but under m_filling, so no DCB1Change or
    // DCB2Change runs to clear the zip again.
    for (QComboBox *b : {DCB1, DCB2, DCB4, DCB5})
        clearBox(b);
    // A zip code fills in its city and district (the boxes show the last
    // value read).
    const QString zipCode = DCB3->currentText();
    const QStringList where{QStringLiteral("ZIP")};
    fill(DCB1, distinctValues(QStringLiteral("CITY"), where, {zipCode}), false);
    fill(DCB2, distinctValues(QStringLiteral("AREA"), where, {zipCode}), false);
    fill(DCB4, distinctValues(QStringLiteral("ROAD"), where, {zipCode}), false);
    fill(DCB5, distinctValues(QStringLiteral("NUM"), where, {zipCode}), false);
    compose();
}

void Taddr1::DCB4Change()
{
    clearBox(DCB5);
    const QString city = DCB1->currentText();
    const QString road = DCB4->currentText();
    if (DCB2->currentText().isEmpty())   // the road fills in its district
        fill(DCB2, distinctValues(QStringLiteral("AREA"), {QStringLiteral("CITY"), QStringLiteral("ROAD")}, {city, road}), false);
    // Number ranges are looked up by road and district, not by city.
    fill(DCB5, distinctValues(QStringLiteral("NUM"), {QStringLiteral("ROAD"), QStringLiteral("AREA")}, {road, DCB2->currentText()}), true);
    compose();
}

void Taddr1::DCB5Change()
{
    const QStringList zips = distinctValues(QStringLiteral("ZIP"),
                                            {QStringLiteral("NUM"), QStringLiteral("ROAD"), QStringLiteral("AREA")},
                                            {DCB5->currentText(), DCB4->currentText(), DCB2->currentText()});
    // The zips are added to DCB3's current list without clearing it and the last is shown;
    // m_filling keeps DCB3Change from clearing the other boxes.
    if (!zips.isEmpty()) {
        m_filling = true;
        DCB3->addItems(zips);
        DCB3->setEditText(zips.last());
        m_filling = false;
    }
    compose();
}

void Taddr1::keyClick(const QString &text)
{
    // Appended at the end of the whole text, whatever the cursor position.
    Memo1->setPlainText(Memo1->toPlainText() + text);
}

void Taddr1::Button54Click()
{
    // Only the first line loses a character, so AB followed by a line C becomes A followed by C;
    // an empty memo splits into one empty line and is left as it is.
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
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
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void Taddr1::Button52Click()
{
    Memo1->clear();
    // The boxes are emptied under m_filling and the city list is reloaded as on opening.
    for (QComboBox *b : {DCB1, DCB2, DCB3, DCB4, DCB5})
        clearBox(b);
    FormCreate();
}

void Taddr1::Button53Click()
{
    // Set before accept, so pick can read it once the modal run returns.
    addr1_address = Memo1->toPlainText();
    m_confirmed = true;
    accept();
}

void Taddr1::Button55Click()
{
    // Opened without an owner; the wizard's lists are not reloaded when it closes.
    Taddr2 editor(nullptr);
    qui::execModal(editor);
}
