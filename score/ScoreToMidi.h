#pragma once
// Turns a song into the single-track MIDI sequence that playback and the MIDI export use:
// tempo, the koto program, a pitch-bend range of 12 semitones, one note (two for a double
// stop) per note event of the grid, each shortened by a thirty-second note, rests as silent
// placeholder notes that carry the time, and pushes as pitch bends. UI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "support/Files.h"

namespace benirama {

class CSongData;
class MidiSequence;

constexpr int32_t kKotoProgram = 107;     // General MIDI "Koto"
constexpr int32_t kBendRangeSemitones = 12;
// The pitch-bend divisor handed to CentsToPitchBend: with 2^(range/2) = 64 a push of n
// semitones bends by n/12 of the 12-semitone range, so it sounds exactly n semitones up.
constexpr int32_t kPushBendDivisor = 64;

// Builds the sequence (960 ticks per quarter note, edit form) for the cells of the song.
// tempo is in quarter notes per minute.
std::unique_ptr<MidiSequence> BuildSongSequence(const CSongData& song, int32_t program,
                                                int32_t channel, int32_t tempo);

// Builds the sequence and writes it as a format-0 Standard MIDI File at path. 1 when written.
// Playback writes its file with FileSync::kFast: it is made again before every play.
int ConvertSongToMidi(const std::string& path, int32_t program, int32_t channel, int32_t tempo,
                      const CSongData& song, FileSync sync = FileSync::kDurable);

}  // namespace benirama
