// The main() of every test program: an application object on the offscreen
// platform (unless the caller chose another), a message handler that fails
// the running test on the data layer's programming errors, then the tests.

#include <QApplication>

#include <gtest/gtest.h>

#include "support/datalayercheck.h"

namespace qtest {
void installTempDirCleanup();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qtest::installTempDirCleanup();
    qtest::installDataLayerCheck();
    return RUN_ALL_TESTS();
}
