/*
 * Edits the current company's bulletins in table board: a grid and a detail page share boardQuery,
 * whose edits are cached until post writes them in one batch. A bulletin number is a prefix made
 * of the input date (year minus 1911, then the two-digit month) followed by a six-digit sequence,
 * and a new row gets the next one above both the stored numbers and those already in the grid.
 * m_given remembers every number handed out since the last save, so post can renumber any that
 * were stored by someone else meanwhile. partQuery only fills both recipient lists once, and the
 * calendar writes into whichever date field asked for it.
 */
#include "master/boardset.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(Tboardset, "boardset");

namespace quelt {

QString bulletinPrefix(const QString &date)
{
    // Only the first ten characters are read as yyyy/MM/dd; e.g. "2024/03/15" gives 2024 − 1911 =
    // 113 and month "03", so prefix "11303". An unreadable date or a year up to 1911 gives an
    // empty prefix.
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid() || d.year() <= 1911)
        return {};
    return QString::number(d.year() - 1911) + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
}

QString nextBulletinNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                           const QStringList &pending)
{
    return nextBulletinNumberFor(connection, comp, bulletinPrefix(date), pending);
}

QString nextBulletinNumberFor(qdb::Connection &connection, const QString &comp, const QString &prefix,
                              const QStringList &pending)
{
    // Without a prefix no number is made, and the row's bo_no is set empty.
    if (prefix.isEmpty())
        return {};
    // Only numbers made of this prefix and six digits count: a prefix found
    // inside another number ("9912" in "1109912...") is no predecessor.
    QStringList numbers = pending;
    for (const QVariantList &r : connection.rows(
             QStringLiteral("select bo_no from board where bo_no like ? and comp = ?"),
             QVariantList{QString(prefix + QLatin1Char('%')), comp}))
        numbers << r.value(0).toString();
    // highest starts at 0, so a month's first bulletin ends in "000001"; a sequence part that is
    // not a number is skipped.
    qint64 highest = 0;
    for (const QString &no : numbers) {
        if (!no.startsWith(prefix) || no.size() != prefix.size() + 6)
            continue;
        bool ok = false;
        const qint64 seq = no.mid(prefix.size()).toLongLong(&ok);
        if (ok && seq > highest)
            highest = seq;
    }
    // E.g. stored "11303000007" and pending "11303000009" give highest 9, so "11303000010".
    return prefix + QStringLiteral("%1").arg(highest + 1, 6, 10, QLatin1Char('0'));
}

} // namespace quelt

using quelt::dataError;

Tboardset::Tboardset(QWidget *owner)
    : Tbase(owner),
      boardQuery(&DataModule1->CUSConnection1),
      boardQuery1(&DataModule1->CUSConnection1),
      partQuery(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("boardset"));
    setWindowTitle(QStringLiteral("公告設定"));
    setWindowState(Qt::WindowMaximized);
    boardQuery.setName(QStringLiteral("boardQuery"));
    boardQuery1.setName(QStringLiteral("boardQuery1"));
    partQuery.setName(QStringLiteral("partQuery"));
    // Only boardQuery caches its edits; the other two datasets only read.
    boardQuery.setCachedUpdates(true);

    Label1 = new QLabel(QStringLiteral("公告設定"), client());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(qui::mingFont(20));
    Label1->setAutoFillBackground(true);
    ComboBox1 = new QComboBox(client());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(140);
    Button3 = new QPushButton(QStringLiteral("查詢"), client());
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("重新載入全部"), client());
    Button4->setObjectName(QStringLiteral("Button4"));
    auto *query = new QHBoxLayout;
    query->addWidget(Label1);
    query->addStretch();
    query->addWidget(new QLabel(QStringLiteral("受文者"), client()));
    query->addWidget(ComboBox1);
    query->addWidget(Button3);
    query->addWidget(Button4);

    TfrmColorDBGrid1 = new TfrmColorDBGrid(client());
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    qui::DBGrid *grid = TfrmColorDBGrid1->DBGrid1;
    grid->setReadOnly(false);
    grid->setColumns({qui::GridColumn(QStringLiteral("bo_no"), QStringLiteral("單號"), 110),
                      {QStringLiteral("bo_date"), QStringLiteral("輸入日期"), 100},
                      {QStringLiteral("bo_date1"), QStringLiteral("有效日期"), 100},
                      {QStringLiteral("bo_att"), QStringLiteral("受文者"), 120},
                      {QStringLiteral("bo_title"), QStringLiteral("標題"), 400}});
    // The number is given by the window, never typed in the grid.
    grid->column(0).readOnly = true;
    grid->setDataset(&boardQuery);

    PageControl1 = new QTabWidget(client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("內容"));
    auto edit = [this, page](const char *name, const char *field) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(QString::fromUtf8(name));
        e->setDataField(&boardQuery, QString::fromUtf8(field));
        return e;
    };
    DBEdit6 = edit("DBEdit6", "bo_no");
    DBEdit6->setReadOnly(true);
    qui::setBackground(DBEdit6, 0xC0C0C0);
    DBEdit1 = edit("DBEdit1", "bo_date");
    DBEdit2 = edit("DBEdit2", "bo_date1");
    DBEdit4 = edit("DBEdit4", "bo_title");
    Button6 = new QPushButton(QStringLiteral("日期"), page);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button1 = new QPushButton(QStringLiteral("日期"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    DBComboBox2 = new qui::DBComboBox(page);
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox2->setDataField(&boardQuery, QStringLiteral("bo_att"));
    DBComboBox1 = new qui::DBComboBox(page);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // Button3's query lists only bulletins whose bo_check is "是".
    DBComboBox1->addItems({QStringLiteral("是"), QStringLiteral("否")});
    DBComboBox1->setDataField(&boardQuery, QStringLiteral("bo_check"));
    DBRichEdit = new qui::DBMemo(page);
    DBRichEdit->setObjectName(QStringLiteral("DBRichEdit"));
    DBRichEdit->setDataField(&boardQuery, QStringLiteral("bo_memo"));

    auto *form = new QGridLayout(page);
    form->addWidget(new QLabel(QStringLiteral("單號"), page), 0, 0);
    form->addWidget(DBEdit6, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("輸入日期"), page), 0, 2);
    form->addWidget(DBEdit1, 0, 3);
    form->addWidget(Button6, 0, 4);
    form->addWidget(new QLabel(QStringLiteral("有效日期"), page), 0, 5);
    form->addWidget(DBEdit2, 0, 6);
    form->addWidget(Button1, 0, 7);
    form->addWidget(new QLabel(QStringLiteral("通知對象"), page), 1, 0);
    form->addWidget(DBComboBox2, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("審核"), page), 1, 2);
    form->addWidget(DBComboBox1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("主旨"), page), 2, 0);
    form->addWidget(DBEdit4, 2, 1, 1, 7);
    form->addWidget(new QLabel(QStringLiteral("內容"), page), 3, 0, Qt::AlignTop);
    form->addWidget(DBRichEdit, 3, 1, 1, 7);
    form->setRowStretch(3, 1);

    auto *layout = new QVBoxLayout(client());
    layout->addLayout(query);
    layout->addWidget(TfrmColorDBGrid1, 1);
    layout->addWidget(PageControl1, 1);

    MonthCalendar1 = new qui::MonthCalendar(client());
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->hide();
    // The chosen date goes to the field that showCalendarFor last named.
    MonthCalendar1->onDateChosen = [this](const QDate &date, const QString &) {
        MonthCalendar1DblClick(date);
    };

    toolbar->sbprint->setEnabled(false);
    toolbar->sblock->setEnabled(false);
    toolbar->sbunlock->setEnabled(false);

    // bo_att starts empty, so post refuses a new bulletin until a recipient is chosen.
    boardQuery.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("bo_att")).setAsString(QString());
    };
    // Every change except a single field's value refreshes the toolbar, so typing does not redo
    // the button states.
    boardQuery.addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            CheckBtnState();
    });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { showCalendarFor(QStringLiteral("bo_date")); });
    connect(Button1, &QPushButton::clicked, this, [this] { showCalendarFor(QStringLiteral("bo_date1")); });
    // FormCreate runs last because it fills the combo boxes and may append a row, which needs
    // every widget and hook in place.
    FormCreate();
}

void Tboardset::FormCreate()
{
    qui::setBackground(Label1, main_title_color);
    // The calendar starts on today, which also becomes the input date of new rows.
    m_calendarDate = qsys::today();
    // Newest numbers come first.
    openBoard(QStringLiteral("select * from board where comp = ? order by bo_no desc"), {main_comp});

    partQuery.setSql(QStringLiteral("select * from catlog where comp = ? and cat_type = 'part'"));
    partQuery.setParams({main_comp});
    if (partQuery.open()) {
        for (partQuery.first(); !partQuery.eof(); partQuery.next()) {
            const QString part = partQuery.fieldByName(QStringLiteral("cat_name")).asString();
            ComboBox1->addItem(part);
            DBComboBox2->addItem(part);
        }
    } else {
        dataError(partQuery.lastError());
    }
    // No recipient starts chosen in the query box.
    ComboBox1->setCurrentIndex(-1);

    // An empty list opens with a new bulletin already begun.
    if (boardQuery.isActive() && boardQuery.isEmpty())
        toolbarsbinsertClick();
    // A number passed in through main_stock_no is located once and then cleared so it is not used
    // again.
    if (!main_stock_no.isEmpty()) {
        boardQuery.locate(QStringLiteral("bo_no"), {main_stock_no});
        main_stock_no.clear();
    }
    CheckBtnState();
}

void Tboardset::openBoard(const QString &sql, const QVariantList &params)
{
    boardQuery.close();
    boardQuery.setSql(sql);
    boardQuery.setParams(params);
    if (!boardQuery.open())
        dataError(boardQuery.lastError());
}

void Tboardset::CheckBtnState()
{
    quelt::listButtonStates(*toolbar, boardQuery, true);
}

QStringList Tboardset::listNumbers(int except) const
{
    // Rows count from 1; `except` leaves out one row so its own number is not counted against it.
    QStringList numbers;
    for (int i = 1; i <= boardQuery.recordCount(); ++i)
        if (i != except)
            numbers << boardQuery.valueAt(i, QStringLiteral("bo_no")).toString();
    return numbers;
}

void Tboardset::calnonum()
{
    // Numbers given to bulletins not yet saved count as taken.
    const QString date = boardQuery.fieldByName(QStringLiteral("bo_date")).asString();
    // The current row is left out, so a number it already holds is not counted as taken.
    const QString number = quelt::nextBulletinNumber(DataModule1->CUSConnection1, main_comp, date,
                                                     listNumbers(boardQuery.recNo()));
    boardQuery.fieldByName(QStringLiteral("bo_no")).setAsString(number);
    // Remembered so renumberTaken can check it before the batch is written.
    m_given.insert(number);
}

void Tboardset::renumberTaken()
{
    // Each number handed out since the last save that now exists in board is swapped for the next
    // free one under the same prefix.
    qdb::Connection &conn = DataModule1->CUSConnection1;
    for (int i = 1; i <= boardQuery.recordCount(); ++i) {
        const QString number = boardQuery.valueAt(i, QStringLiteral("bo_no")).toString();
        // Numbers of six characters or fewer have no prefix and are left alone.
        if (!m_given.contains(number) || number.size() <= 6)
            continue;
        if (conn.scalar(QStringLiteral("select count(*) from board where comp = ? and bo_no = ?"),
                        {main_comp, number}).toInt() == 0)
            continue;
        boardQuery.setRecNo(i);
        // A row that cannot be put into editing keeps its number.
        if (!boardQuery.isEditing() && !boardQuery.edit())
            continue;
        // The prefix is the number less its last six digits; row i's own number is left out of the
        // pending list.
        const QString next = quelt::nextBulletinNumberFor(conn, main_comp, number.left(number.size() - 6),
                                                          listNumbers(i));
        boardQuery.fieldByName(QStringLiteral("bo_no")).setAsString(next);
        boardQuery.post();
        m_given.insert(next);
    }
}

void Tboardset::toolbarsbinsertClick()
{
    if (!boardQuery.isActive())
        return;
    if (!boardQuery.append())
        return;
    // The input date is set before calnonum, because the number's prefix comes from it.
    boardQuery.fieldByName(QStringLiteral("bo_date")).setAsString(qsys::dateText(m_calendarDate));
    toolbar->sbpost->setEnabled(main_u_save);
    toolbar->sbcancel->setEnabled(true);
    toolbar->sbinsert->setEnabled(false);
    calnonum();
}

void Tboardset::toolbarsbdeleteClick()
{
    if (!boardQuery.isActive() || boardQuery.isEmpty())
        return;
    QString error;
    // removeAtOnce reports its failure text through `error`.
    if (!quelt::removeAtOnce(boardQuery, &error))
        dataError(error);
    CheckBtnState();
}

void Tboardset::toolbarsbpostClick()
{
    if (!boardQuery.isActive() || boardQuery.isEmpty())
        return;
    // Only the current row is checked for a recipient and a title.
    if (boardQuery.fieldByName(QStringLiteral("bo_att")).asString().isEmpty()
        || boardQuery.fieldByName(QStringLiteral("bo_title")).asString().isEmpty()) {
        dataError(QStringLiteral("對象及標題不可以為空!"));
        return;
    }
    if (boardQuery.isEditing() && !boardQuery.post())
        return;
    // renumberTaken moves the cursor through setRecNo, so the current row is found again by
    // bookmark before the batch is written.
    const qdb::Bookmark here = boardQuery.bookmark();
    renumberTaken();
    boardQuery.gotoBookmark(here);
    if (!boardQuery.updateBatch())
        dataError(boardQuery.lastError());
    else
        m_given.clear();   // saved: the numbers are theirs now
    CheckBtnState();
}

void Tboardset::toolbarsbcancelClick()
{
    // Every cached row is dropped, and with it the numbers handed out, since none were stored.
    boardQuery.cancelBatch();
    m_given.clear();
    CheckBtnState();
}

void Tboardset::toolbarsbpriorClick()
{
    boardQuery.prior();
    CheckBtnState();
}

void Tboardset::toolbarsbnextClick()
{
    boardQuery.next();
    CheckBtnState();
}

void Tboardset::toolbarSpeedButton10Click()
{
    // The toolbar text becomes a contains pattern matched against recipient, valid date, title and
    // content, with no ordering.
    const QString t = quelt::containsPattern(toolbar->Edit1->text());
    openBoard(QStringLiteral("select * from board where comp = ? and (bo_att like ? or bo_date1 like ?"
                             " or bo_title like ? or bo_memo like ?)"),
              {main_comp, t, t, t, t});
    CheckBtnState();
}

void Tboardset::Button3Click()
{
    openBoard(QStringLiteral("select * from board where comp = ? and bo_att = ? and bo_check = ?"),
              {main_comp, ComboBox1->currentText(), QStringLiteral("是")});
    CheckBtnState();
}

void Tboardset::Button4Click()
{
    // Reloads every bulletin of the company, without the newest-first order used at start.
    openBoard(QStringLiteral("select * from board where comp = ?"), {main_comp});
    CheckBtnState();
}

void Tboardset::showCalendarFor(const QString &field)
{
    m_calendarField = field;
    const QWidget *button = field == QLatin1String("bo_date") ? Button6 : Button1;
    // The calendar opens just under the button that asked for it.
    const QPoint at = button->mapTo(client(), QPoint(0, button->height()));
    MonthCalendar1->showAt(at, m_calendarDate);
}

void Tboardset::MonthCalendar1DblClick(const QDate &date)
{
    m_calendarDate = date;
    MonthCalendar1->hide();
    // The date is kept as the next default even when there is no row to put it in.
    if (m_calendarField.isEmpty() || !boardQuery.isActive() || boardQuery.isEmpty())
        return;
    // A stored row is put into editing so the date can go into the cache.
    if (!boardQuery.isEditing() && !boardQuery.edit())
        return;
    boardQuery.fieldByName(m_calendarField).setAsString(qsys::dateText(date));
}
