// The line dialogs: colour and size choice, a document's line descriptions,
// the picture view and the attached files with their documents folder.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/globals.h"
#include "master/attachmentdialog.h"
#include "master/coloursizepicker.h"
#include "master/linedescriptiondialog.h"
#include "master/picturefolders.h"
#include "master/pictureviewer.h"
#include "masterfixture.h"
#include "support/dialogscript.h"

// Fixture for the line dialogs; it reads back the description rows of quote Q001's line for P1.
class LineDialogsTest : public MasterTest {
protected:
    // Each row as "sn:text", so one comparison checks both the numbering and the text.
    QStringList specRows()
    {
        return column(
            QStringLiteral("select sn || ':' || item_spec from stock_itemspec where comp = ? and stock_type = "
                           "'報價' and stock_no = 'Q001' and item_no = 'P1' order by sn"),
            {kComp});
    }
};

// The picker returns a colour only for products with colours and a size only for products with
// sizes.
TEST_P(LineDialogsTest, ColourAndSizeChoice)
{
    qtest::Product(QStringLiteral("P1")).colours({QStringLiteral("RD"), QStringLiteral("BL")}).store(db(), kComp);
    qtest::Product(QStringLiteral("P2")).sizes({QStringLiteral("XL")}).store(db(), kComp);

    // The handler runs when pick shows the picker modally.
    qtest::onDialog<ColourSizePicker>(*script, [](ColourSizePicker &picker) {
        EXPECT_EQ(picker.productLabel()->text(), QStringLiteral("(P1)螺絲"));
        EXPECT_EQ(picker.leaveButton()->text(), QStringLiteral("選取"));
        // The one button lies inside the 420-pixel dialog, above the lists.
        picker.show();
        EXPECT_EQ(picker.width(), 420);
        EXPECT_TRUE(picker.rect().contains(picker.leaveButton()->geometry()));
        EXPECT_TRUE(picker.leaveButton()->isVisible());
        EXPECT_LE(picker.leaveButton()->geometry().bottom(), picker.client()->geometry().top());
        // Moves from RD to BL, the second colour, before leaving.
        picker.colours().next();
        picker.leaveButton()->click();
        return 0;
    });
    ColourSizePicker::Choice c = ColourSizePicker::pick(nullptr, QStringLiteral("P1"), QStringLiteral("螺絲"));
    EXPECT_EQ(c.colour, std::optional<QString>(QStringLiteral("BL")));
    EXPECT_FALSE(c.size); // no sizes: the line keeps its own

    // A colour typed over a row is taken, and nothing is written back.
    qtest::onDialog<ColourSizePicker>(*script, [](ColourSizePicker &picker) {
        picker.colours().edit();
        picker.colours().fieldByName(QStringLiteral("item_type")).setText(QStringLiteral("GR"));
        picker.close(); // the close box
        return 0;
    });
    // Closing still returns the typed colour GR, while item_type1 keeps RD and BL.
    c = ColourSizePicker::pick(nullptr, QStringLiteral("P1"), QStringLiteral("螺絲"));
    EXPECT_EQ(c.colour, std::optional<QString>(QStringLiteral("GR")));
    EXPECT_EQ(column(QStringLiteral("select item_type from item_type1 order by sn")),
              (QStringList{QStringLiteral("RD"), QStringLiteral("BL")}));

    // P2 has a size and no colours; P3 has neither, so both come back empty.
    c = ColourSizePicker::pick(nullptr, QStringLiteral("P2"), QString());
    EXPECT_FALSE(c.colour);
    EXPECT_EQ(c.size, std::optional<QString>(QStringLiteral("XL")));
    c = ColourSizePicker::pick(nullptr, QStringLiteral("P3"), QString());
    EXPECT_FALSE(c.colour);
    EXPECT_FALSE(c.size);
}

// Description lines lose their blank entries and are numbered 01, 02 on save. Loaded lines are
// appended, and dropped when leaving unsaved.
TEST_P(LineDialogsTest, LineDescriptionsAreThinnedAndNumbered)
{
    // P1's stored spec row, which the load button brings in.
    exec(QStringLiteral(
             "insert into item_spec (comp, item_no, sn, spec_type, spec_memo) values (?, 'P1', '01', '材質', '鐵')"),
         {kComp});
    qtest::onDialog<LineDescriptionDialog>(*script, [](LineDescriptionDialog &dialog) {
        // main_stock_no holds the quote number while the dialog is open, and is empty again once
        // editDescriptions returns.
        EXPECT_EQ(main_stock_no, QStringLiteral("Q001"));
        for (const char *text : {"第一行", "", "第三行"}) {
            dialog.addButton()->click();
            dialog.lines().fieldByName(QStringLiteral("item_spec")).setText(QString::fromUtf8(text));
        }
        dialog.saveButton()->click();
        dialog.loadButton()->click();
        dialog.loadButton()->click(); // twice: appended twice
        // The 2 saved lines plus the one spec row loaded twice: 2 + 1 + 1 = 4.
        EXPECT_EQ(dialog.lines().recordCount(), 4);
        dialog.leaveButton()->click(); // unsaved rows are dropped without a question
        return 0;
    });
    LineDescriptionDialog::editDescriptions(nullptr, QStringLiteral("報價"), QStringLiteral("Q001"),
                                            QStringLiteral("P1"));
    EXPECT_TRUE(main_stock_no.isEmpty());
    EXPECT_TRUE(script->messages().empty());
    // The blank middle line was dropped, so 第三行 is 02; neither loaded copy was stored.
    EXPECT_EQ(specRows(), (QStringList{QStringLiteral("01:第一行"), QStringLiteral("02:第三行")}));

    qtest::onDialog<LineDescriptionDialog>(*script, [](LineDescriptionDialog &dialog) {
        // Nine more lines, 行3 to 行11; leaving while one is still typed asks first.
        for (int i = 3; i <= 11; ++i) {
            dialog.addButton()->click();
            dialog.lines().fieldByName(QStringLiteral("item_spec")).setText(QStringLiteral("行%1").arg(i));
        }
        // Leaving while a row is typed asks; No stays.
        dialog.leaveButton()->click();
        EXPECT_TRUE(dialog.lines().isEditing());
        dialog.saveButton()->click();
        return 0;
    });
    // The answer is set before the call because the question comes up inside it; No keeps the
    // dialog open so the save can follow.
    script->answer(QMessageBox::No);
    LineDescriptionDialog::editDescriptions(nullptr, QStringLiteral("報價"), QStringLiteral("Q001"),
                                            QStringLiteral("P1"));
    EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("離開確認"));
    const QStringList rows = specRows();
    // The 2 earlier rows plus the 9 new ones make 11; indexes 8 to 10 show the numbering going on
    // past 09 in two digits.
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.at(8), QStringLiteral("09:行9"));
    EXPECT_EQ(rows.at(9), QStringLiteral("10:行10"));
    EXPECT_EQ(rows.at(10), QStringLiteral("11:行11"));
}

// pictureBox fits a picture into a 340 by 320 area, keeping its proportions and centring it. A
// 680×160 picture halves to 340×80 at y 120; 100×100 grows to 320×320 at x 10; an empty size
// becomes a point at the centre, 170, 160.
TEST_P(LineDialogsTest, PictureBoxKeepsProportions)
{
    const struct {
        int w, h;
        QRect box;
    } cases[] = {{680, 160, {0, 120, 340, 80}}, {100, 100, {10, 0, 320, 320}}, {0, 0, {170, 160, 0, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(PictureViewer::pictureBox(QSize(c.w, c.h)), c.box);
    }

    // A temporary app folder, under which the Windows-style relative picture path resolves.
    QTemporaryDir app;
    main_app_path = app.path();
    link_pic_path = QStringLiteral(".\\image\\");
    QDir(app.path()).mkpath(QStringLiteral("image"));
    QImage image(680, 160, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QDir(app.path()).filePath(QStringLiteral("image/p1.png"))));
    checkimage_item_pic = QStringLiteral("p1.png");
    PictureViewer shown;
    EXPECT_FALSE(shown.pictureLabel()->isHidden());
    // The label takes the same box that pictureBox gives for 680×160.
    EXPECT_EQ(shown.pictureLabel()->geometry(), QRect(0, 120, 340, 80));
    checkimage_item_pic = QStringLiteral("none.png");
    PictureViewer missing;
    // A missing file hides the picture label and shows the no-picture text, and
    // checkimage_item_pic is left unchanged.
    EXPECT_TRUE(missing.pictureLabel()->isHidden());
    EXPECT_EQ(missing.noPictureLabel()->text(), QStringLiteral("沒有圖片"));
    EXPECT_EQ(checkimage_item_pic, QStringLiteral("none.png"));
}

// Backslashes become slashes and a trailing slash is added. A path with no leading slash or
// backslash goes under main_app_path, while a leading backslash starts from the root. The
// documents folder replaces an "image" component with "doc", matched case-sensitively, so
// "/srv/Image/" is its own documents folder.
TEST_P(LineDialogsTest, FoldersResolveTheLinuxWay)
{
    main_app_path = QStringLiteral("/opt/quelt");
    const struct {
        const char *pictures, *pictureFolder, *documents;
    } cases[] = {
        {".\\image\\", "/opt/quelt/image/", "/opt/quelt/doc/"},
        {"\\data\\image\\pics\\", "/data/image/pics/", "/data/doc/pics/"},
        {"/srv/Image/", "/srv/Image/", "/srv/Image/"}, // case-sensitive
        {"pics\\image", "/opt/quelt/pics/image/", "/opt/quelt/pics/doc/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pictures);
        link_pic_path = QString::fromUtf8(c.pictures);
        EXPECT_EQ(quelt::pictureFolder(), QString::fromUtf8(c.pictureFolder));
        EXPECT_EQ(quelt::documentsFolder(), QString::fromUtf8(c.documents));
    }
}

// A chosen file ends up in the documents folder, rows are numbered 1, 2 without padding, and
// opening goes through the openFile hook; a cancelled choice changes nothing.
TEST_P(LineDialogsTest, AttachedFileIsCopiedIntoTheDocumentsFolder)
{
    // chooseFile and openFile are replaceable static hooks; the defaults are kept so they can be
    // put back at the end.
    const auto defaultChoice = AttachmentDialog::chooseFile;
    const auto defaultOpen = AttachmentDialog::openFile;
    QTemporaryDir app;
    QTemporaryDir elsewhere;
    main_app_path = app.path();
    link_pic_path = QStringLiteral(".\\image\\");
    const QString source = QDir(elsewhere.path()).filePath(QStringLiteral("報價單.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quote");
    }
    QString startedIn;
    // Records the folder the choice starts in and returns the prepared file instead of asking.
    AttachmentDialog::chooseFile = [&](QWidget *, const QString &folder) {
        startedIn = folder;
        return source;
    };
    QStringList opened;
    // Records each opened path and reports success, so nothing is really opened.
    AttachmentDialog::openFile = [&](const QString &path) {
        opened << path;
        return true;
    };
    qtest::onDialog<AttachmentDialog>(*script, [](AttachmentDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("產品描述"));
        dialog.addRow();
        EXPECT_TRUE(main_stock_no.isEmpty()); // the first new row empties it
        // The file returned by the hook becomes this row's file.
        dialog.selectFile();
        dialog.files().fieldByName(QStringLiteral("doc_memo")).setText(QStringLiteral("客戶報價"));
        dialog.addRow();
        dialog.files().fieldByName(QStringLiteral("doc_memo")).setText(QStringLiteral("沒有檔案"));
        dialog.save();
        // Opening the second row fails with the 檔案不存在! message, because it has no file.
        dialog.openDocument(); // the row without a file
        dialog.files().first();
        // The first row's document opens through the hook, using its path in the documents folder.
        dialog.openDocument();
        dialog.leave();
        return 0;
    });
    AttachmentDialog::editAttachments(nullptr, QStringLiteral("訂購"), QStringLiteral("R001"));
    // With ".\\image\\" under the app folder, documents go to app/doc/.
    const QString docFolder = QDir(app.path()).filePath(QStringLiteral("doc")) + QLatin1Char('/');
    // The file choice starts in the documents folder.
    EXPECT_EQ(startedIn, docFolder);
    EXPECT_TRUE(QFile::exists(docFolder + QStringLiteral("報價單.txt")));
    EXPECT_EQ(lastText(), QStringLiteral("檔案不存在!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("開啟失敗"));
    EXPECT_EQ(opened, QStringList{docFolder + QStringLiteral("報價單.txt")});
    // Rows are numbered 1 and 2, and the second has an empty file name.
    EXPECT_EQ(column(QStringLiteral("select sn || ':' || doc_name || ':' || doc_memo from rec_doc where comp = ? and "
                                    "act_no = 'R001' and rec_type = '訂購' order by sn"),
                     {kComp}),
              (QStringList{QStringLiteral("1:報價單.txt:客戶報價"), QStringLiteral("2::沒有檔案")}));

    // Cancelled right after opening: nothing changes, nothing shows.
    AttachmentDialog::chooseFile = [](QWidget *, const QString &) { return QString(); };
    script->clear();
    // Built directly. selectFile with an empty choice shows nothing and leaves no pending change
    // in files().
    AttachmentDialog dialog;
    dialog.selectFile();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_FALSE(dialog.files().hasPendingChanges());
    // Defaults are restored so later tests use the real hooks.
    AttachmentDialog::chooseFile = defaultChoice;
    AttachmentDialog::openFile = defaultOpen;
}

QUELT_INSTANTIATE_ENGINES(LineDialogsTest);
