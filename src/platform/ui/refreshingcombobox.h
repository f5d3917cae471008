#pragma once

// A combo box whose list is filled again each time it drops down, so that it
// offers what the database holds now:
//
//   auto *box = new qui::RefreshingComboBox(this);
//   box->beforePopup = [this, box] { box->clear(); box->addItems(readKinds()); };

#include <QComboBox>

#include <functional>

namespace qui {

class RefreshingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    /// Runs before the list drops down.
    std::function<void()> beforePopup;

    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

} // namespace qui
