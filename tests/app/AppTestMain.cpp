// The main of the application's test program: one QApplication for the whole run, on Qt's
// offscreen platform unless another is chosen, so widget tests need no display. It is made
// before any test and outlives all of them.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
