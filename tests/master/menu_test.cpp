// The menu items of warehouses, code lists, carriers and bulletins open the
// real windows (not placeholders) as child windows, under the rights check.

#include <QCoreApplication>
#include <QMdiSubWindow>

#include "common/globals.h"
#include "master/boardset.h"
#include "master/custype.h"
#include "master/expset.h"
#include "master/storebase.h"
#include "masterfixture.h"
#include "shell/mainform.h"
#include "shell/menu.h"
#include "shell/menutable.h"

class MasterMenuTest : public MasterTest {};

TEST_P(MasterMenuTest, MenuItemsOpenTheWindows)
{
    TMainForm form;
    form.resize(1280, 900);
    struct Case {
        const char *item;
        const char *code;
        const char *name;
        bool (*isWindow)(QWidget *);
    } cases[] = {
        {"N42", "A03", "storebase", [](QWidget *w) { return dynamic_cast<Tstorebase *>(w) != nullptr; }},
        {"N50", "A04", "custype", [](QWidget *w) { return dynamic_cast<Tcustype *>(w) != nullptr; }},
        {"N59", "A05", "expset", [](QWidget *w) { return dynamic_cast<Texpset *>(w) != nullptr; }},
        {"N67", "B05", "boardset", [](QWidget *w) { return dynamic_cast<Tboardset *>(w) != nullptr; }},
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
        EXPECT_EQ(form.findChildForm(QString::fromUtf8(c.name)), nullptr);

        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
                            " values (?, 'tester', ?, 'Y', 'Y', 'N', 'Y', 'N', 'N', 'N')"),
             {kComp, QString::fromUtf8(c.code)});
        quelt::runMenuEntry(form, *entry);
        QWidget *w = form.findChildForm(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c.isWindow(w));
        auto *base = static_cast<Tbase *>(w);
        // The rights of the code: no delete right.
        EXPECT_FALSE(base->toolbar->sbdelete->isEnabled());
    }
    EXPECT_EQ(form.MDIChildCount(), 4);
    // Reference windows close at once, unsaved rows and all, without asking.
    script->clear();
    for (QMdiSubWindow *sub : form.childWindows()) {
        auto *base = static_cast<Tbase *>(sub->widget());
        base->toolbar->sbinsert->click();
        base->toolbar->sbexit->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(form.MDIChildCount(), 0);
}

QUELT_INSTANTIATE_ENGINES(MasterMenuTest);
