// The menu items of warehouses, code lists, carriers and bulletins open the
// real windows (not placeholders) as child windows, under the rights check.

#include <QCoreApplication>
#include <QMdiSubWindow>

#include "common/globals.h"
#include "master/bulletinwindow.h"
#include "master/codelistwindow.h"
#include "master/carrierwindow.h"
#include "master/warehousewindow.h"
#include "masterfixture.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"

class MasterMenuTest : public MasterTest {};

TEST_P(MasterMenuTest, MenuItemsOpenTheWindows)
{
    MainWindow form;
    form.resize(1280, 900);
    struct Case {
        const char *item;
        const char *code;
        const char *name;
        bool (*isWindow)(QWidget *);
    } cases[] = {
        {"N42", "A03", "storebase", [](QWidget *w) { return dynamic_cast<WarehouseWindow *>(w) != nullptr; }},
        {"N50", "A04", "custype", [](QWidget *w) { return dynamic_cast<CodeListWindow *>(w) != nullptr; }},
        {"N59", "A05", "expset", [](QWidget *w) { return dynamic_cast<CarrierWindow *>(w) != nullptr; }},
        {"N67", "B05", "boardset", [](QWidget *w) { return dynamic_cast<BulletinWindow *>(w) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const quelt::MenuEntry *entry = quelt::findMenuEntry(QString::fromUtf8(c.item));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->programCode(), QString::fromUtf8(c.code));
        // No rights row: refused.
        script->clear();
        quelt::runMenuEntry(form, *entry);
        EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
        EXPECT_EQ(form.findChildWindow(QString::fromUtf8(c.name)), nullptr);

        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost)"
                            " values (?, 'tester', ?, 'Y', 'Y', 'N', 'Y', 'N', 'N', 'N')"),
             {kComp, QString::fromUtf8(c.code)});
        quelt::runMenuEntry(form, *entry);
        QWidget *w = form.findChildWindow(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c.isWindow(w));
        auto *base = static_cast<RecordWindow *>(w);
        // The rights of the code: no delete right.
        EXPECT_FALSE(base->toolbar()->deleteButton()->isEnabled());
    }
    EXPECT_EQ(form.childCount(), 4);
    // A new row not saved is not thrown away unasked: the door button asks
    // once, and Yes closes. The row an empty warehouse or bulletin list opens
    // on is no work until something is typed into it: leaving asks nothing.
    script->clear();
    size_t asked = 0;
    for (QMdiSubWindow *sub : form.childWindows()) {
        auto *base = static_cast<RecordWindow *>(sub->widget());
        if (base->toolbar()->addButton()->isEnabled()) {
            base->toolbar()->addButton()->click();
            script->answer(QMessageBox::Yes);
            ++asked;
        }
        base->toolbar()->exitButton()->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, 2u);
    ASSERT_EQ(script->messages().size(), asked);
    for (const auto &m : script->messages())
        EXPECT_EQ(m.text, QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(form.childCount(), 0);
}

QUELT_INSTANTIATE_ENGINES(MasterMenuTest);
