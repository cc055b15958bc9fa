/*
 * Points the log output of FluidSynth, ALSA and GLib at handlers that check a per-thread pointer
 * to the innermost live SoundLogCapture. With a capture, failure-level messages are appended to
 * its text. Without one, FluidSynth errors and ALSA messages go to standard error, and GLib
 * messages go to GLib's default handler. Each capture links to the one it replaced, which makes
 * the captures a per-thread stack.
 */
#include "platform/SoundLog.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <glib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace benirama {

// Declared here so the handlers below can call it; it is the friend that writes a capture's text.
void AppendToSoundLogCapture(const char* text);

namespace {

thread_local SoundLogCapture* currentCapture = nullptr;

void WriteToStandardError(const char* origin, const char* text) {
    std::fprintf(stderr, "%s: %s\n", origin, text);
}

void FluidLog(int level, const char* message, void*) {
    if (!message) return;
    if (currentCapture) {
        // Only what explains a failure belongs in a reason; "Using 'alsa' audio driver" does not.
        if (level <= FLUID_WARN) AppendToSoundLogCapture(message);
        return;
    }
    // Without a capture, only panic and error levels are printed; warnings and lower levels are
    // dropped.
    if (level <= FLUID_ERR) WriteToStandardError("fluidsynth", message);
}

// ALSA's handler is variadic and may be called from any thread using the library.
void AlsaLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    (void)file;
    (void)line;
    (void)function;
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters, and the error string is then added only in the room
    // that is left.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (err != 0) {
        const size_t used = std::char_traits<char>::length(text);
        std::snprintf(text + used, sizeof text - used, " (%s)", snd_strerror(err));
    }
    if (currentCapture) {
        AppendToSoundLogCapture(text);
        return;
    }
    WriteToStandardError("ALSA", text);
}

// FluidSynth's DLS loader (libinstpatch) reports through GLib, without a log domain.
void GlibLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    if (currentCapture) {
        if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
            AppendToSoundLogCapture(message);
        }
        return;
    }
    g_log_default_handler(domain, level, message, data);
}

}  // namespace

void AppendToSoundLogCapture(const char* text) {
    SoundLogCapture* capture = currentCapture;
    // Empty texts are skipped, so they add no stray separator.
    if (!capture || !text || !*text) return;
    if (!capture->text_.empty()) capture->text_ += "; ";
    capture->text_ += text;
}

void InstallSoundLogRouting() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
            fluid_set_log_function(level, FluidLog, nullptr);
        }
        snd_lib_error_set_handler(AlsaLog);
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL |
                                                        G_LOG_FLAG_RECURSION);
        g_log_set_handler(nullptr, levels, GlibLog, nullptr);
        // Both messages without a domain and messages in the libInstPatch domain are routed.
        g_log_set_handler("libInstPatch", levels, GlibLog, nullptr);
    });
}

SoundLogCapture::SoundLogCapture() : outer_(currentCapture) {
    // Routing is installed before the capture becomes current, so the first library message on
    // this thread already reaches it.
    InstallSoundLogRouting();
    currentCapture = this;
}

SoundLogCapture::~SoundLogCapture() {
    // Restoring outer_ is correct only when captures end in the reverse order of their creation on
    // the same thread.
    currentCapture = outer_;
}

}  // namespace benirama
