/*
 * Holds the system port provider, the atomic pointer that overrides swap in and out, and the
 * status-byte length table. CurrentMidiPortProvider falls back to the system provider while the
 * pointer is null. Each override saves the pointer it replaced and restores it on destruction,
 * which is why overrides must end in reverse order.
 */
#include "platform/MidiPort.h"

#include <atomic>

#include "platform/AlsaMidiPort.h"
#include "platform/SoundFont.h"
#include "platform/SynthMidiPort.h"

namespace benirama {
namespace {

class SystemProvider final : public MidiPortProvider {
public:
    std::vector<MidiOutputInfo> ListOutputs() override {
        std::vector<MidiOutputInfo> outputs;
        std::string path, reason;
        // Without a sound font the synthesizer could only ever fail to open.
        if (FindSoundFont(path, reason)) {
            outputs.push_back({kMidiMapperId, "FluidSynth General MIDI synthesizer"});
        }
        std::vector<std::string> names;
        // Its result is ignored: an unreachable sequencer leaves names empty, and only the
        // synthesizer is listed.
        AlsaMidiPort::ListDestinations(names, reason);
        for (size_t i = 0; i < names.size(); ++i) {
            outputs.push_back({static_cast<int>(i), names[i]});
        }
        return outputs;
    }

    int CountExternalOutputs() override {
        std::vector<std::string> names;
        std::string reason;
        AlsaMidiPort::ListDestinations(names, reason);
        return static_cast<int>(names.size());
    }

    std::unique_ptr<MidiPort> CreatePort(int deviceId) override {
        if (deviceId == kMidiMapperId) return std::make_unique<SynthMidiPort>();
        return std::make_unique<AlsaMidiPort>(deviceId);
    }
};

// Null while no override is alive.
std::atomic<MidiPortProvider*> currentProvider{nullptr};

}  // namespace

size_t ShortMessageLength(uint8_t status) {
    if (status < 0x80) return 0;
    // For example, 0x90 gives 3, 0xF2 (song position) gives 3, and 0xF8 gives 1.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF0:
    case 0xF7:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

MidiPortProvider& SystemMidiPortProvider() {
    static SystemProvider provider;
    return provider;
}

MidiPortProvider& CurrentMidiPortProvider() {
    MidiPortProvider* provider = currentProvider.load();
    return provider ? *provider : SystemMidiPortProvider();
}

MidiPortProviderOverride::MidiPortProviderOverride(MidiPortProvider& provider)
    : previous_(currentProvider.exchange(&provider)) {}

MidiPortProviderOverride::~MidiPortProviderOverride() {
    currentProvider.store(previous_);
}

}  // namespace benirama
