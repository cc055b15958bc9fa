#pragma once
// One Qt application object for a whole test program, on the offscreen platform so no display
// is needed; made before the first test and kept to the end. Header-only, so the non-Qt test
// programs need not link Qt. App is QApplication for widget tests, QGuiApplication otherwise.

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace benirama::test {

template <typename App>
class QtTestEnvironment : public ::testing::Environment {
public:
    explicit QtTestEnvironment(const char* programName) : programName_(programName) {}

    void SetUp() override {
        // A test main may have made the application object already; never make a second one.
        if (QCoreApplication::instance() != nullptr) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(programName_), nullptr};
        application_ = new App(argc, argv);
    }
    void TearDown() override {
        delete application_;
        application_ = nullptr;
    }

private:
    const char* programName_;
    App* application_ = nullptr;
};

}  // namespace benirama::test
