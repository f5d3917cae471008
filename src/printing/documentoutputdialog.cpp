/*
 * Shared base of the document output dialogs. The constructor builds the range fields, buttons and
 * list grid; a derived constructor adds its options and calls start, which may search at once.
 * search turns the filled ranges into one parameterised query on m_documents. Every output then
 * passes through prepareReport, which checks the list, picks and loads the layout, loads the
 * listed documents into m_data and attaches them to m_report. m_run is a reference, so the layout
 * and letterhead flag stored there outlive the dialog.
 */
#include "printing/documentoutputdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/documentfilter.h"
#include "common/globals.h"
#include "master/namedbutton.h"
#include "master/partypicker.h"
#include "lookups/documentsearchdialog.h"
#include "printing/mailcompose.h"
#include "printing/printkinds.h"
#include "common/printoutput.h"
#include "shell/outputfile.h"
#include "shell/titleclick.h"
#include "platform/report/export.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/letterheadpage.h"
#include "shell/mainwindow.h"
#include "shell/systools.h"

namespace {

// The source name that mailDocuments uses to ask the prepared document which pages each listed
// document fills.
const QString DocumentSource = QStringLiteral("frDBDataSet1");
// Resolution and JPEG quality shared by the picture export and the mailed pages.
constexpr int PictureDpi = 200;
constexpr int PictureQuality = 90;

QPushButton *button(const char *caption, const char *name, QWidget *parent)
{
    return quelt::namedButton(parent, QString::fromUtf8(caption), QLatin1String(name));
}

QLineEdit *field(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

DocumentOutputDialog::DocumentOutputDialog(QWidget *owner, const QString &formName, const QString &caption,
                                           RunState &run)
    : QDialog(owner), m_kind(main_stock_type), m_run(run), m_documents(&Connections::instance()->main)
{
    setObjectName(formName);
    setWindowTitle(caption);
    m_documents.setName(QStringLiteral("stockQuery"));
    // Removing a document from the list never reaches the database.
    m_documents.setCachedUpdates(true);

    m_titleLabel = new QLabel(QStringLiteral("title"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    quelt::runOnTitleClick(m_titleLabel, [this] { openDesigner(); });

    m_dates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, this);
    m_numberFromEdit = field("numberFromEdit", this);
    m_numberToEdit = field("numberToEdit", this);
    m_numberFromButton = button("瀏覽", "numberFromButton", this);
    m_numberToButton = button("瀏覽", "numberToButton", this);
    m_partyLabel = new QLabel(QStringLiteral("對象"), this);
    m_partyLabel->setObjectName(QStringLiteral("partyLabel"));
    m_partyFromEdit = field("partyFromEdit", this);
    m_partyToEdit = field("partyToEdit", this);
    m_partyFromButton = button("瀏覽", "partyFromButton", this);
    m_partyToButton = button("瀏覽", "partyToButton", this);
    m_searchButton = button("搜尋", "searchButton", this);
    m_previewButton = button("預覽", "previewButton", this);
    m_printButton = button("列印", "printButton", this);
    m_removeButton = button("刪除", "removeButton", this);
    m_rtfButton = button("轉檔", "rtfButton", this);
    m_picturesButton = button("轉圖", "picturesButton", this);
    m_mailButton = button("發信", "mailButton", this);
    m_leaveButton = button("離開", "leaveButton", this);
    m_list = new StripedGrid(this);
    m_list->setObjectName(QStringLiteral("documentList"));

    auto *ranges = new QGridLayout;
    ranges->addWidget(new QLabel(QStringLiteral("期間"), this), 0, 0);
    ranges->addWidget(m_dates->from(), 0, 1, 1, 2);
    ranges->addWidget(new QLabel(QStringLiteral("到"), this), 0, 3);
    ranges->addWidget(m_dates->to(), 0, 4, 1, 2);
    ranges->addWidget(new QLabel(QStringLiteral("單號"), this), 1, 0);
    ranges->addWidget(m_numberFromEdit, 1, 1);
    ranges->addWidget(m_numberFromButton, 1, 2);
    ranges->addWidget(new QLabel(QStringLiteral("到"), this), 1, 3);
    ranges->addWidget(m_numberToEdit, 1, 4);
    ranges->addWidget(m_numberToButton, 1, 5);
    ranges->addWidget(m_partyLabel, 2, 0);
    ranges->addWidget(m_partyFromEdit, 2, 1);
    ranges->addWidget(m_partyFromButton, 2, 2);
    ranges->addWidget(new QLabel(QStringLiteral("到"), this), 2, 3);
    ranges->addWidget(m_partyToEdit, 2, 4);
    ranges->addWidget(m_partyToButton, 2, 5);
    ranges->setColumnStretch(6, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_searchButton, m_previewButton, m_printButton, m_removeButton, m_rtfButton,
                           m_picturesButton, m_mailButton, m_leaveButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    m_optionsRow = new QHBoxLayout;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    layout->addLayout(ranges);
    layout->addLayout(m_optionsRow);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);
    resize(900, 560);

    // The grid shows m_documents directly, so search and removeCurrent change what it shows.
    grid()->setDataset(&m_documents);

    connect(m_numberFromButton, &QPushButton::clicked, this, [this] { pickNumber(true); });
    connect(m_numberToButton, &QPushButton::clicked, this, [this] { pickNumber(false); });
    connect(m_partyFromButton, &QPushButton::clicked, this, [this] { pickParty(true); });
    connect(m_partyToButton, &QPushButton::clicked, this, [this] { pickParty(false); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(m_rtfButton, &QPushButton::clicked, this, [this] { exportRtf(); });
    connect(m_picturesButton, &QPushButton::clicked, this, [this] { exportPictures(); });
    connect(m_mailButton, &QPushButton::clicked, this, [this] { mailDocuments(); });
    connect(m_leaveButton, &QPushButton::clicked, this, [this] { reject(); });

    // Until the first search only the ranges, the options and some outputs work.
    m_previewButton->hide();
    m_printButton->hide();
    m_rtfButton->hide();
    m_removeButton->setEnabled(false);
}

DocumentOutputDialog::~DocumentOutputDialog() = default;

void DocumentOutputDialog::start(const QString &title)
{
    m_titleLabel->setText(title);
    // With an empty number the ranges stay open and no search runs until the user asks for one.
    m_numberFromEdit->setText(main_stock_no);
    m_numberToEdit->setText(main_stock_no);
    // An editor's call lists exactly its document.
    if (!main_stock_no.isEmpty())
        search();
}

void DocumentOutputDialog::search()
{
    // Manufacturing orders are listed from their own header table.
    QString sql =
        QStringLiteral("select * from %1 where stock_type = ? and comp = ?").arg(DocumentSearchDialog::tableOf(m_kind));
    // The values start with the two placeholders above. Each range call then passes the same sql
    // and values on, in the order date, party, number.
    QVariantList values{m_kind, main_comp};
    auto range = [&](const QString &column, const QString &from, const QString &to) {
        quelt::addRange(sql, values, column, from, to);
    };
    range(QStringLiteral("stock_date"), m_dates->dateFrom(), m_dates->dateTo());
    // A kind without a party range (hidden) never filters on the party.
    if (!m_partyFromEdit->isHidden())
        range(QStringLiteral("stock_ip"), m_partyFromEdit->text().trimmed(), m_partyToEdit->text().trimmed());
    range(QStringLiteral("stock_no"), m_numberFromEdit->text().trimmed(), m_numberToEdit->text().trimmed());
    sql += QStringLiteral(" order by stock_no");
    // Closed before its SQL and parameters are replaced. A failed open is reported and leaves the
    // buttons as they were.
    m_documents.close();
    m_documents.setSql(sql);
    m_documents.setParams(values);
    if (!qui::openOrReport(m_documents))
        return;
    // The five amount columns are shown with the global main_amt_mask.
    for (const char *amount : {"stock_sum", "stock_ms", "stock_text", "stock_option", "stock_total"})
        m_documents.fieldByName(QLatin1String(amount)).setDisplayFormat(main_amt_mask);
    // Set only after a successful open.
    m_searched = true;
    showOutputs();
}

void DocumentOutputDialog::showOutputs()
{
    m_previewButton->show();
    m_printButton->show();
    m_rtfButton->show();
    m_removeButton->setEnabled(true);
}

void DocumentOutputDialog::removeCurrent()
{
    // Guarded so that a click before any search, or on an empty list, does nothing.
    if (m_documents.isActive() && !m_documents.isEmpty())
        m_documents.remove();
}

bool DocumentOutputDialog::listIsEmpty() const
{
    // A list never searched also counts as empty.
    return !m_documents.isActive() || m_documents.isEmpty();
}

void DocumentOutputDialog::refuseEmptyList()
{
    qui::messageBox(QStringLiteral("沒有選取單據!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

QString DocumentOutputDialog::letterheadFlag()
{
    // Only "1" or "0"; the empty value RunState allows means no test has run yet.
    return QFileInfo::exists(LetterheadPage::pictureFile(main_comp)) ? QStringLiteral("1") : QStringLiteral("0");
}

QVariant DocumentOutputDialog::reportValue(const QString &name) const
{
    // Lower-cased first, so a layout may ask for "PicHead" or "TITLE". The checks run in order,
    // and a name none of them knows gives an invalid value that derived overrides can build on.
    const QString n = name.toLower();
    if (n == QLatin1String("pichead"))
        return m_run.letterhead;
    if (n == QLatin1String("title"))
        return m_titleLabel->text();
    if (QVariant mask = quelt::numberMaskValue(n); mask.isValid())
        return mask;
    if (n == QLatin1String("stock_option"))
        return QStringLiteral("加扣款");
    return {};
}

bool DocumentOutputDialog::prepareReport(bool testLetterhead)
{
    if (listIsEmpty()) {
        refuseEmptyList();
        return false;
    }
    // Without a test the previous flag stays; it is still empty if no output has tested it yet.
    if (testLetterhead)
        m_run.letterhead = letterheadFlag();
    const QString chosen = chooseLayout();
    // An empty choice keeps the last layout. The path is taken under main_app_path, so "rep/x.frf"
    // becomes <main_app_path>/rep/x.frf.
    if (!chosen.isEmpty())
        m_run.layoutPath = chosen;
    const QString path = QDir(main_app_path).filePath(m_run.layoutPath);
    if (m_run.layoutPath.isEmpty() || !m_report.loadLayout(path)) {
        // A missing layout gets a fixed message; a load failure shows the report's own error.
        qui::messageBox(m_run.layoutPath.isEmpty() ? QStringLiteral("找不到報表格式檔") : m_report.lastError(),
                        QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return false;
    }
    if (const quelt::Result loaded = m_data.load(Connections::instance()->main, m_kind, m_documents); !loaded) {
        qui::showDataError(loaded.message());
        return false;
    }
    // Old sources are cleared before m_data attaches the freshly loaded documents.
    m_report.clearSources();
    m_data.attachTo(m_report);
    // An export is offered under the documents' numbers, not the layout's.
    if (const int count = m_data.documentCount(); count > 0) {
        const QString first = m_data.documentValue(0, QStringLiteral("stock_no"));
        const QString last = m_data.documentValue(count - 1, QStringLiteral("stock_no"));
        // Numbers A001 to A005 give "A001-A005" and a single document gives "A001"; with no
        // documents the previous name stays.
        m_report.setExportName(last != first ? first + u'-' + last : first);
    }
    // Installed on every prepare, so the layout's variables come from reportValue, which derived
    // dialogs override.
    m_report.setVariableHandler([this](const QString &name) { return reportValue(name); });
    return true;
}

void DocumentOutputDialog::preview()
{
    if (prepareReport(true))
        m_report.showPreview(this);
}

void DocumentOutputDialog::print()
{
    if (!prepareReport(true))
        return;
    // A false result with an empty error shows no message.
    if (!m_report.print(this) && !m_report.lastError().isEmpty())
        qui::messageBox(m_report.lastError(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

void DocumentOutputDialog::exportRtf()
{
    // Derived dialogs decide, through outputsTestLetterhead, whether this output refreshes the
    // letterhead flag.
    if (!prepareReport(outputsTestLetterhead()))
        return;
    // prepare builds the pages that the RTF writer reads from m_report.document().
    if (!m_report.prepare()) {
        qui::messageBox(m_report.lastError(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    quelt::ExportNotice notice;
    notice.sayDone = false;
    quelt::exportOutputFile(
        quelt::outputFilePath(QStringLiteral("單據.rtf")),
        [this](const QString &part) {
            QString error;
            // Each part path is written as RTF; a writer error becomes a refused Result carrying
            // its text.
            return qrep::writeRtf(m_report.document(), part, &error) ? quelt::Result() : quelt::Result::refused(error);
        },
        notice);
    updateWindowBar();
}

void DocumentOutputDialog::exportPictures()
{
    if (!prepareReport(outputsTestLetterhead()))
        return;
    // Every page file takes the number of the current row, for example A001_1.jpg and A001_2.jpg.
    const QString number = m_documents.fieldByName(QStringLiteral("stock_no")).asString();
    QString error;
    QStringList files;
    quelt::OutputBatch batch;
    if (m_report.prepare())
        files = qrep::writeJpegPages(
            m_report.document(),
            [&](int page) {
                return batch.partPath(quelt::outputFilePath(QStringLiteral("%1_%2.jpg").arg(number).arg(page)));
            },
            PictureDpi, PictureQuality, &error);
    // No files means failure, with the writer's error, or the report's error when prepare failed
    // first; otherwise the batch is committed.
    quelt::Result written =
        files.isEmpty() ? quelt::Result::refused(error.isEmpty() ? m_report.lastError() : error) : batch.commit();
    if (!written) {
        qui::messageBox(written.message(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    // The first page's file is opened only after a successful commit.
    quelt::sysToolHooks().openDocument(quelt::outputFilePath(QStringLiteral("%1_%2.jpg").arg(number).arg(1)));
    updateWindowBar();
}

void DocumentOutputDialog::mailDocuments()
{
    // A dialog that does not report an empty list returns silently; otherwise prepareReport shows
    // the message.
    if (listIsEmpty() && !mailTellsEmptyList())
        return;
    if (!prepareReport(outputsTestLetterhead()))
        return;
    if (!m_report.prepare()) {
        qui::messageBox(m_report.lastError(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    // Each document is mailed the pages it fills, named after its own number.
    const qrep::Document &doc = m_report.document();
    const int count = m_data.documentCount();
    std::vector<QStringList> attachments{size_t(count)};
    // pageNames maps a page index from pagesOf to its file name, and a page two documents share
    // keeps the first document's name. Document A001 filling two pages gets A001_1.jpg and
    // A001_2.jpg.
    QHash<int, QString> pageNames;
    for (int n = 0; n < count; ++n) {
        const QString number = m_data.documentValue(n, QStringLiteral("stock_no"));
        const QList<int> pages = doc.pagesOf(DocumentSource, n);
        for (int i = 0; i < pages.size(); ++i) {
            if (!pageNames.contains(pages[i]))
                pageNames.insert(pages[i], quelt::outputFilePath(QStringLiteral("%1_%2.jpg").arg(number).arg(i + 1)));
            attachments[size_t(n)] << pageNames.value(pages[i]);
        }
    }
    QString error;
    quelt::OutputBatch batch;
    const QStringList written = qrep::writeJpegPages(
        doc,
        [&](int page) {
            // The lookup takes page - 1, so the writer's page 1 finds the name stored under index
            // 0. A page that no document claims falls back to page_<n>.jpg.
            return batch.partPath(
                pageNames.value(page - 1, quelt::outputFilePath(QStringLiteral("page_%1.jpg").arg(page))));
        },
        PictureDpi, PictureQuality, &error);
    // Nothing written counts as failure only when the document has pages; with none, the empty
    // batch is committed.
    quelt::Result pictures = written.isEmpty() && doc.pageCount() > 0 ? quelt::Result::refused(error) : batch.commit();
    if (!pictures) {
        qui::messageBox(pictures.message(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    qdb::Connection &db = Connections::instance()->main;
    const QString partyType = quelt::mailPartyType(m_kind);
    QString failure;
    for (int n = 0; n < count; ++n) {
        const QString number = m_data.documentValue(n, QStringLiteral("stock_no"));
        qnet::MailMessage mail;
        mail.subject = m_data.documentValue(n, QStringLiteral("stock_type")) + number;
        mail.text = mail.subject;
        // This document's own party, or no recipient at all.
        QString sql = QStringLiteral("select cus_name, cus_mail from custom where comp = ? and cus_no = ?");
        QVariantList values{main_comp, m_data.documentValue(n, QStringLiteral("stock_ip"))};
        // With no party type for this kind, cus_type is not filtered.
        if (!partyType.isEmpty()) {
            sql += QStringLiteral(" and cus_type = ?");
            values << partyType;
        }
        bool ok = true;
        const std::vector<QVariantList> party = db.rows(sql, values, &ok);
        // A database error stops the remaining documents.
        if (!ok) {
            qui::showDataError(db.lastError());
            return;
        }
        if (!party.empty()) {
            const QString address = party.front().value(1).toString().trimmed();
            const QString name = party.front().value(0).toString();
            // A blank address leaves the mail with no recipient; a blank name shows the address
            // instead.
            if (!address.isEmpty())
                mail.to.append({address, name.isEmpty() ? address : name});
        }
        for (const QString &file : attachments[size_t(n)])
            mail.attachments.append({file, QString(), QByteArray()});
        // Only the first compose failure is kept, and the loop goes on with the next document.
        if (const quelt::Result composed = quelt::composeMail(mail); !composed && failure.isEmpty())
            failure = composed.message();
    }
    m_documents.last();
    if (!failure.isEmpty())
        qui::messageBox(failure, QStringLiteral("發信"), QMessageBox::Warning);
}

void DocumentOutputDialog::openDesigner()
{
    // Nothing happens before a layout has been chosen.
    if (m_run.layoutPath.isEmpty())
        return;
    const QString path = QDir(main_app_path).filePath(m_run.layoutPath);
    // When the report already holds this layout, the designer opens in place on the loaded data;
    // otherwise the designer is opened on the file.
    if (QFileInfo(m_report.layoutPath()) == QFileInfo(qrep::localPath(path)))
        m_report.design(this);
    else
        qrep::openDesigner(path, this);
}

QString DocumentOutputDialog::partyPickType() const
{
    return quelt::pickPartyType(m_kind);
}

void DocumentOutputDialog::pickNumber(bool fromField)
{
    const DocumentSearch found = DocumentSearchDialog::run(this, m_kind);
    if (!found.picked)
        return;
    // The from-button fills both ends, the to-button only its own end.
    if (fromField)
        m_numberFromEdit->setText(found.number);
    m_numberToEdit->setText(found.number);
}

void DocumentOutputDialog::pickParty(bool fromField)
{
    QString type = partyPickType();
    // Fallback order: the dialog's own party type, then main_cus_type, then "C".
    if (type.isEmpty())
        type = main_cus_type.isEmpty() ? QStringLiteral("C") : main_cus_type;
    const std::optional<PickedParty> party = PartyPicker::pick(this, type);
    if (!party)
        return;
    if (fromField) {
        m_partyFromEdit->setText(party->number);
        // Derived dialogs may make the from-button fill both ends.
        if (partyFromFillsBoth())
            m_partyToEdit->setText(party->number);
    } else {
        m_partyToEdit->setText(party->number);
    }
}

void DocumentOutputDialog::showCalendar(bool forDateFrom)
{
    (forDateFrom ? m_dates->from() : m_dates->to())->showCalendar();
}

DocumentOutputDialog::OptionBoxes DocumentOutputDialog::makeOptionBoxes()
{
    auto box = [this](const char *caption, const char *name) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    OptionBoxes boxes;
    boxes.colourSize = box("列印顏色/尺寸", "colourSizeBox");
    boxes.components = box("列印組合", "componentsBox");
    boxes.descriptions = box("列印多行描述", "descriptionsBox");
    boxes.amounts = box("列印金額", "amountsBox");
    // Only the amounts box starts ticked.
    boxes.amounts->setChecked(true);
    return boxes;
}

QVariant DocumentOutputDialog::OptionBoxes::value(const QString &name) const
{
    // The comparison is exact, so "SP" finds no box and callers pass the lower-case name.
    const QCheckBox *b = name == QLatin1String("sp")       ? colourSize
                         : name == QLatin1String("bom")    ? components
                         : name == QLatin1String("spec")   ? descriptions
                         : name == QLatin1String("smoney") ? amounts
                                                           : nullptr;
    if (!b)
        return {};
    return b->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

void DocumentOutputDialog::updateWindowBar()
{
    // Does nothing when no main window exists.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

void DocumentOutputDialog::done(int result)
{
    // Cleared before closing so that the next dialog does not at once list this document again.
    main_stock_no.clear();
    QDialog::done(result);
    updateWindowBar();
}
