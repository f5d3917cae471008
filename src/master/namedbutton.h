#pragma once

// The push buttons of the master windows and dialogs: named for tests and
// never the default button, so Enter in a grid or an edit does not press it.

#include <QPushButton>
#include <QString>

namespace quelt {

inline QPushButton *namedButton(QWidget *parent, const QString &caption, const QString &name, const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace quelt
