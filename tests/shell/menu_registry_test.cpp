// Windows by Name: registration from a static object, creation, the most
// recent instance, and the placeholder of a window not built yet.

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include "shell/placeholder.h"
#include "shell/windowregistry.h"

namespace {

class Tregtest : public QLabel {
public:
    // A QLabel with known text, so a dynamic_cast shows the registered factory made the window.
    explicit Tregtest(QWidget *owner) : QLabel(QStringLiteral("registered"), owner) {}
};

} // namespace

// As a window's own .cpp does it.
QUELT_REGISTER_WINDOW(Tregtest, "regtest");

TEST(WindowRegistry, AStaticRegistrarAddsTheWindowByName)
{
    auto &registry = quelt::WindowRegistry::instance();
    // The static registrar below has already run before any test.
    ASSERT_TRUE(registry.contains(QStringLiteral("regtest")));
    EXPECT_TRUE(registry.names().contains(QStringLiteral("regtest")));
    // The first registration of a Name stays.
    EXPECT_FALSE(registry.add(QStringLiteral("regtest"), [](QWidget *) { return nullptr; }));
    EXPECT_FALSE(registry.add(QString(), [](QWidget *o) { return new QWidget(o); }));

    QWidget owner;
    // create names the window, parents it to the owner and records it as the Name's latest
    // instance.
    QWidget *w = registry.create(QStringLiteral("regtest"), &owner);
    ASSERT_NE(dynamic_cast<Tregtest *>(w), nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("regtest"));
    EXPECT_EQ(w->parentWidget(), &owner);
    EXPECT_EQ(registry.lastInstance(QStringLiteral("regtest")), w);

    QWidget *second = registry.create(QStringLiteral("regtest"), &owner);
    EXPECT_EQ(registry.lastInstance(QStringLiteral("regtest")), second);
    // Deleting the newest instance clears lastInstance to null instead of falling back to w, which
    // still exists.
    delete second;
    EXPECT_EQ(registry.lastInstance(QStringLiteral("regtest")), nullptr);
    // An unregistered Name makes no window.
    EXPECT_EQ(registry.create(QStringLiteral("nosuchwindow"), &owner), nullptr);
}

TEST(WindowRegistry, UnbuiltWindowsOpenAsHonestPlaceholders)
{
    struct Case {
        const char *name;
        bool modal;
        const char *caption;
    };
    // Names with no registered window become placeholders: a QDialog when modal, titled with the
    // table caption, or with the Name itself when unknown, as for "unknownwin".
    const Case cases[] = {
        {"stock_4", false, "進退單"},   {"flist12F", false, "現金流量"},        {"Tproduct", false, "產品資料輸入"},
        {"stockrep", true, "單據列印"}, {"Tplabel_item", true, "財產標籤列印"}, {"unknownwin", false, "unknownwin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        QWidget *w = quelt::createWindowOrPlaceholder(QString::fromUtf8(c.name), &owner, c.modal);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromUtf8(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(qobject_cast<QDialog *>(w) != nullptr, c.modal);
        auto *notice = w->findChild<QLabel *>(QStringLiteral("notice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->text().contains(QStringLiteral("尚未提供")));
        EXPECT_TRUE(notice->text().contains(QString::fromUtf8(c.caption)));
        // Placeholders are recorded as latest instances just like registered windows.
        EXPECT_EQ(quelt::WindowRegistry::instance().lastInstance(QString::fromUtf8(c.name)), w);
    }
}

TEST(WindowRegistry, APlaceholderChildFreesItselfWhenClosed)
{
    QWidget owner;
    // QPointer turns null once the window is deleted; closing the child placeholder queues its
    // deletion, which sending the deferred deletes carries out.
    QPointer<QWidget> w = quelt::createWindowOrPlaceholder(QStringLiteral("stock_4"), &owner, false);
    w->show();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(WindowRegistry, TheDatabaseSettingsDialogCarriesItsName)
{
    QWidget owner;
    QWidget *w = quelt::WindowRegistry::instance().create(QStringLiteral("frmSetup"), &owner);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmSetup"));
    // frmSetup is registered, so create returns the real dialog, which has no placeholder notice
    // label.
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("notice")), nullptr); // the dialog itself
}
