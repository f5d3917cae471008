#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/style.h"

// Standard dialogs and buttons come from Qt; with its translations loaded
// they read in the interface's language instead of English.
TEST(Style, StandardDialogsSpeakTraditionalChinese)
{
    ASSERT_TRUE(qui::setupApplicationLanguage());
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("儲存"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << qPrintable(labels.join(u'|'));
    EXPECT_FALSE(labels.contains(QStringLiteral("File &name:"))) << qPrintable(labels.join(u'|'));
}
