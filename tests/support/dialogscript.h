#pragma once

// Answering a window's modal dialogs in a test, by the dialog's type.

#include <QDialog>

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>

#include "platform/ui/messages.h"

namespace qtest {

/// Queues a handler for the next modal dialog, which must be a `Dialog`:
/// another kind fails the test and is rejected, so a handler left queued
/// by a dialog that never opened cannot act on the wrong one.
template <class Dialog, class Handler>
void onDialog(qui::MessageScript &script, Handler handler)
{
    script.onModal([handler = std::move(handler)](QDialog &d) {
        auto *dialog = dynamic_cast<Dialog *>(&d);
        if (!dialog) {
            ADD_FAILURE() << "expected a " << typeid(Dialog).name() << ", but a " << typeid(d).name() << " opened";
            return int(QDialog::Rejected);
        }
        return int(handler(*dialog));
    });
}

} // namespace qtest
