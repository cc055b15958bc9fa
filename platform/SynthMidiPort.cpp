#include "platform/SynthMidiPort.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/FluidSynthEngine.h"
#include "platform/SoundLog.h"

namespace benirama {
namespace {

constexpr double kLiveSampleRate = 44100.0;
// FluidSynth's default gain of 0.2 leaves a single plucked voice faint.
constexpr double kLiveGain = 0.5;

struct AudioDriverChoice {
    const char* name;   // FluidSynth's name
    const char* label;  // for the reason text
};
constexpr AudioDriverChoice kDriverOrder[] = {
    {"pipewire", "PipeWire"}, {"pulseaudio", "PulseAudio"}, {"alsa", "ALSA"}};

// The process-wide synthesizer. The engine outlives every open port: ports use it without
// the lock, and it is only destroyed when openPorts is 0.
struct LiveSynth {
    std::mutex mutex;
    std::unique_ptr<FluidSynthEngine> engine;
    fluid_audio_driver_t* driver = nullptr;
    std::string driverName;
    int openPorts = 0;

    ~LiveSynth() { ReleaseUnlocked(); }
    void ReleaseUnlocked() {
        if (driver) delete_fluid_audio_driver(driver);
        driver = nullptr;
        driverName.clear();
        engine.reset();
    }
};

LiveSynth& Live() {
    static LiveSynth live;
    return live;
}

void CollectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

bool HasDriver(fluid_settings_t* settings, const char* name) {
    std::vector<std::string> drivers;
    fluid_settings_foreach_option(settings, "audio.driver", &drivers, CollectOption);
    for (const std::string& driver : drivers) {
        if (driver == name) return true;
    }
    return false;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A PipeWire driver may "start" without a daemon and then play into nothing, so look for the
// server's socket first.
bool PipeWireServerReachable(std::string& why) {
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    const std::string name = remote && *remote ? remote : "pipewire-0";
    if (name.front() == '/') {
        if (FileExists(name)) return true;
        why = "no server socket at " + name;
        return false;
    }
    const char* folder = std::getenv("PIPEWIRE_RUNTIME_DIR");
    if (!folder || !*folder) folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder) {
        why = "no runtime folder (XDG_RUNTIME_DIR is not set), so no server to reach";
        return false;
    }
    const std::string socket = std::string(folder) + "/" + name;
    if (FileExists(socket)) return true;
    why = "no server socket at " + socket;
    return false;
}

// FluidSynth opens ALSA in blocking mode, which waits for a device another program holds;
// a non-blocking trial open answers at once instead.
bool AlsaDeviceFree(fluid_settings_t* settings, std::string& why) {
    char* device = nullptr;
    std::string name = "default";
    if (fluid_settings_dupstr(settings, "audio.alsa.device", &device) == FLUID_OK && device) {
        name = device;
        fluid_free(device);
    }
    snd_pcm_t* pcm = nullptr;
    const int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        why = "cannot open the audio device \"" + name + "\" (" + snd_strerror(err) + ")";
        if (err == -EBUSY) why += "; another program holds it";
        return false;
    }
    snd_pcm_close(pcm);
    return true;
}

// Starts one driver on the engine; null with why when it cannot play.
fluid_audio_driver_t* StartDriver(const AudioDriverChoice& choice, FluidSynthEngine& engine,
                                  std::string& why) {
    fluid_settings_t* settings = engine.settings();
    SoundLogCapture capture;
    if (!HasDriver(settings, choice.name)) {
        why = "not built into this FluidSynth";
        return nullptr;
    }
    const std::string name = choice.name;
    if (name == "pipewire" && !PipeWireServerReachable(why)) return nullptr;
    if (name == "alsa" && !AlsaDeviceFree(settings, why)) return nullptr;
    fluid_settings_setstr(settings, "audio.driver", choice.name);
    fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, engine.synth());
    if (!driver) why = capture.Text().empty() ? "the driver did not start" : capture.Text();
    return driver;
}

// Connects the synthesizer to the first audio driver that starts. Caller holds the lock.
bool StartAudioUnlocked(LiveSynth& live, std::string& reason) {
    std::string tried;
    for (const AudioDriverChoice& choice : kDriverOrder) {
        std::string why;
        live.driver = StartDriver(choice, *live.engine, why);
        if (live.driver) {
            live.driverName = choice.name;
            return true;
        }
        if (!tried.empty()) tried += "; ";
        tried += std::string(choice.label) + ": " + why;
    }
    reason = "No audio output is reachable (no sound server running and no usable sound card). " +
             tried + ".";
    return false;
}

}  // namespace

SynthMidiPort::~SynthMidiPort() {
    Close();
}

std::vector<std::string> SynthMidiPort::AudioDriverOrder() {
    std::vector<std::string> order;
    for (const AudioDriverChoice& choice : kDriverOrder) order.emplace_back(choice.name);
    return order;
}

std::string SynthMidiPort::ActiveAudioDriver() {
    LiveSynth& live = Live();
    std::lock_guard lock(live.mutex);
    return live.driverName;
}

int SynthMidiPort::Open() {
    if (engine_) return 1;
    LiveSynth& live = Live();
    std::lock_guard lock(live.mutex);
    std::string reason;
    if (!live.engine) {
        // A loaded sound font is kept even when no audio output starts, so that a later
        // attempt (a sound server started meanwhile) does not load it again.
        auto engine = std::make_unique<FluidSynthEngine>();
        if (!engine->Create(kLiveSampleRate, kLiveGain, std::string(), reason)) {
            SetFailure(MidiPortError::kNoDevice, reason);
            return 0;
        }
        live.engine = std::move(engine);
    }
    if (!live.driver && !StartAudioUnlocked(live, reason)) {
        SetFailure(MidiPortError::kNoDevice, reason);
        return 0;
    }
    if (live.openPorts == 0) live.engine->SystemReset();
    ++live.openPorts;
    engine_ = live.engine.get();
    ClearFailure();
    return 1;
}

int SynthMidiPort::ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!engine_ || ShortMessageLength(status) == 0) return 0;
    return engine_->ShortMessage(status, data1, data2);
}

int SynthMidiPort::LongMessage(const uint8_t* bytes, size_t length) {
    return engine_ ? engine_->LongMessage(bytes, length) : 0;
}

int SynthMidiPort::Reset() {
    if (!engine_) return 0;
    engine_->AllNotesOff();
    return 1;
}

int SynthMidiPort::Close() {
    if (!engine_) return 1;
    LiveSynth& live = Live();
    std::lock_guard lock(live.mutex);
    engine_->AllNotesOff();
    --live.openPorts;
    engine_ = nullptr;
    return 1;
}

int ReleaseSharedSynthesizer() {
    LiveSynth& live = Live();
    std::lock_guard lock(live.mutex);
    if (live.openPorts > 0) return 0;
    live.ReleaseUnlocked();
    return 1;
}

}  // namespace benirama
