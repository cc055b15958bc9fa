"""Reads a Standard MIDI File with mido and prints what it found, one fact per line:
   header <type> <ticks_per_beat> <tracks>
   tempo <tick> <microseconds per quarter>
   program <tick> <channel> <program>
   bend <tick> <channel> <pitch, -8192..8191>
   note <start tick> <end tick> <channel> <note> <velocity>
   end <tick>
Exit code 2 when mido rejects the file (it then prints the reason)."""
import sys

import mido


def main(path):
    try:
        midi = mido.MidiFile(path)
    except Exception as error:  # mido raises several kinds for malformed files
        print("invalid", error)
        return 2
    print("header", midi.type, midi.ticks_per_beat, len(midi.tracks))
    for track in midi.tracks:
        tick = 0
        sounding = {}
        for message in track:
            tick += message.time
            if message.type == "set_tempo":
                print("tempo", tick, message.tempo)
            elif message.type == "program_change":
                print("program", tick, message.channel, message.program)
            elif message.type == "pitchwheel":
                print("bend", tick, message.channel, message.pitch)
            elif message.type == "note_on" and message.velocity > 0:
                sounding.setdefault((message.channel, message.note), []).append((tick, message.velocity))
            elif message.type in ("note_off", "note_on"):
                starts = sounding.get((message.channel, message.note))
                if starts:
                    start, velocity = starts.pop(0)
                    print("note", start, tick, message.channel, message.note, velocity)
            elif message.type == "end_of_track":
                print("end", tick)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
