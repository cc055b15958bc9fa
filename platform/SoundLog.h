#pragma once
// FluidSynth, ALSA and GLib (under FluidSynth's DLS loader) print their own messages to standard error, and standard output belongs
// to our coded diagnostics. Once installed, their messages are routed here: while a
// SoundLogCapture lives on a thread, whatever the libraries report on that thread is collected
// for the failure reason of the operation under way; elsewhere only errors reach standard
// error, and warnings, information and debug chatter are dropped.

#include <string>

namespace benirama {

// Installs the routing once per process; later calls do nothing. Any thread.
void InstallSoundLogRouting();

// Collects the library messages of the calling thread while it lives; captures nest.
class SoundLogCapture {
public:
    SoundLogCapture();
    ~SoundLogCapture();
    SoundLogCapture(const SoundLogCapture&) = delete;
    SoundLogCapture& operator=(const SoundLogCapture&) = delete;

    // The messages so far, joined with "; ".
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    friend void AppendToSoundLogCapture(const char* text);
    std::string text_;
    SoundLogCapture* outer_;
};

}  // namespace benirama
