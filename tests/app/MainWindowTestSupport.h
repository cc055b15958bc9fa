#pragma once
// A fixture that starts the real main window on Qt's offscreen platform with its settings
// folder in a temporary folder, recording MIDI ports in place of the synthesizer, and the
// file dialogs answered by the test.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/CBeniramaDlg.h"
#include "app/WindowMessages.h"
#include "picture/CButtonPicture.h"
#include "platform/RecordingMidiPort.h"
#include "render/ScoreRenderer.h"
#include "score/CKotoSongData.h"
#include "support/Files.h"
#include "support/ShiftJis.h"
#include "tests/common/TempFolder.h"

namespace benirama::test {

// The test program's QApplication, made here when its main has not made one.
inline void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        cursorPanel = -1;
        cursorStep = -1;
    }

    void TearDown() override {
        window_.reset();
        cursorPanel = -1;
        cursorStep = -1;
    }

    CBeniramaDlg& Start() {
        window_.reset();
        window_ = std::make_unique<CBeniramaDlg>();
        FileDialogs dialogs;
        dialogs.open = [this](const std::string& ext, const std::string& filter, std::string& path) {
            openAsked_.push_back(ext + " " + filter);
            if (openAnswer_.empty()) return 0;
            path = openAnswer_;
            return 1;
        };
        dialogs.save = [this](const std::string& ext, const std::string& filter,
                              const std::string& initial, std::string& path) {
            saveAsked_.push_back(ext + " " + filter + " " + initial);
            if (saveAnswer_.empty()) return 0;
            path = saveAnswer_;
            return 1;
        };
        window_->SetFileDialogs(std::move(dialogs));
        return *window_;
    }

    // Delivers the window's posted messages, and those they post in turn.
    void Deliver() {
        for (int i = 0; i < 8; ++i) QCoreApplication::sendPostedEvents(window_.get());
    }

    void Post(int message, intptr_t w = 0, intptr_t l = 0) {
        PostWindowMessage(window_.get(), message, w, l);
        Deliver();
    }

    void PlaceCursor(int32_t panel, int32_t step) {
        cursorPanel = panel;
        cursorStep = step;
    }

    int32_t SlotAt(int32_t measure, int32_t cellInMeasure, int slot = 0) {
        return window_->Song().Slot(window_->Song().CellIndex(measure, cellInMeasure), slot);
    }

    std::string Label(int32_t code) { return SjisToUtf8Lossy(window_->Buttons().ButtonLabel(code)); }

    // Note-on bytes (status 0x90, velocity > 0) recorded so far.
    std::vector<int> NoteOns() {
        std::vector<int> notes;
        for (const auto& m : recording_->Messages()) {
            if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) notes.push_back(m[1]);
        }
        return notes;
    }

    TempFolder folder_;
    std::shared_ptr<MidiRecording> recording_ = std::make_shared<MidiRecording>();
    RecordingMidiPortProvider provider_{recording_};
    MidiPortProviderOverride override_{provider_};
    std::unique_ptr<CBeniramaDlg> window_;
    std::string openAnswer_;
    std::string saveAnswer_;
    std::vector<std::string> openAsked_;
    std::vector<std::string> saveAsked_;
};

}  // namespace benirama::test
