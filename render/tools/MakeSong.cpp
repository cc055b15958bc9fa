// Writes a song file from a readable text form, for sample songs, screenshots and benchmarks.
//   make_song TEXT SONG [MEASURES]
// TEXT holds "title", "tuning" (hira, kumoi, gaku, nogi, kokin), "first" (first-string pitch
// 0..11) and "beats" lines, then one measure per line of events STRING[PUSH][+STRING2]:CELLS
// [/LYRIC], "休" for a rest. MEASURES repeats the measures cyclically up to that many.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "score/CKotoSongData.h"
#include "score/TuningTable.h"
#include "support/ShiftJis.h"

namespace {

using benirama::CKotoSongData;

// Maps the name of a push mark in the event text to the push code stored in the song.
struct PushName {
    const char* text;
    int32_t code;
};
// Longest names first, so "後ヲ" is not read as "ヲ".
constexpr PushName kPushNames[] = {{"後ヲ", 5}, {"後オ", 6}, {"ノオ", 3}, {"ヲ", 1}, {"オ", 2}, {"ツ", 7}};
// A "tuning" word is matched against this list, and its index is the id handed to FindTuningRow.
// An unknown word keeps row 0.
constexpr const char* kTunings[] = {"hira", "kumoi", "gaku", "nogi", "kokin"};

// One parsed event of a measure line. string and string2 are indices into kStringNames13, -1 when
// absent, and cells is the length, which must match a time value.
struct Event {
    bool rest = false;
    int string = -1;
    int push = 0;
    int string2 = -1;
    double cells = 0.0;
    std::string lyric;  // UTF-8
};

// Tries the names in table order, takes the first one that prefixes the text and removes it, so
// the caller can go on parsing what follows.
bool ReadString(std::string& text, int& string) {
    for (int j = 0; j < benirama::kStringCount; ++j) {
        const std::string name = benirama::kStringNames13[static_cast<size_t>(j)];
        if (text.rfind(name, 0) == 0) {
            string = j;
            text.erase(0, name.size());
            return true;
        }
    }
    return false;
}

// Splits the token at the first colon into head and length; a slash in the tail starts the lyric.
// The head is read as a string name, then an optional push name, then "+" and a second string
// name. Any text left over makes the token invalid.
bool ParseEvent(const std::string& token, Event& event) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) return false;
    std::string head = token.substr(0, colon);
    std::string tail = token.substr(colon + 1);
    const size_t slash = tail.find('/');
    if (slash != std::string::npos) {
        event.lyric = tail.substr(slash + 1);
        tail.erase(slash);
    }
    // The lyric is cut off before the length is read, so "休:2/あ" reads length 2 and keeps its
    // lyric even though it is a rest.
    event.cells = std::stod(tail);
    if (head == "休") {
        event.rest = true;
        return true;
    }
    if (!ReadString(head, event.string)) return false;
    for (const PushName& push : kPushNames) {
        if (head.rfind(push.text, 0) == 0) {
            event.push = push.code;
            head.erase(0, std::string(push.text).size());
            break;
        }
    }
    if (!head.empty() && head[0] == '+') {
        head.erase(0, 1);
        if (!ReadString(head, event.string2)) return false;
    }
    return head.empty();
}

// Needs an exact match with a table entry's length, not an approximate one; -1 marks a length with
// no time value.
int TimeIndexOf(double cells) {
    for (int t = 0; t < benirama::kTimeValueCount; ++t) {
        if (benirama::TimeValueTable[static_cast<size_t>(t)].length == cells) return t;
    }
    return -1;
}

std::string Sjis(const std::string& utf8) { return benirama::Utf8ToSjis(utf8).text; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_song TEXT SONG [MEASURES]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make_song: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string title;
    int tuningRow = 0;
    int first = benirama::kDefaultFirstStringPitch;
    int beats = 4;
    std::vector<std::vector<Event>> measures;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Empty lines and lines starting with '#' are skipped but still counted, so error messages
        // give the line number in the file.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "title") {
            std::getline(words >> std::ws, title);
        } else if (word == "tuning") {
            words >> word;
            for (int id = 0; id < 5; ++id) {
                if (word == kTunings[id]) tuningRow = benirama::FindTuningRow(id);
            }
        } else if (word == "first") {
            words >> first;
        } else if (word == "beats") {
            words >> beats;
        } else {
            std::vector<Event> measure;
            std::istringstream tokens(line);
            std::string token;
            while (tokens >> token) {
                Event event;
                if (!ParseEvent(token, event) || TimeIndexOf(event.cells) < 0) {
                    std::fprintf(stderr, "make_song: line %d: bad event '%s'\n", lineNumber,
                                 token.c_str());
                    return 1;
                }
                measure.push_back(event);
            }
            // A line of blanks only still adds an empty measure.
            measures.push_back(measure);
        }
    }
    if (measures.empty()) {
        std::fprintf(stderr, "make_song: no measures in %s\n", argv[1]);
        return 1;
    }
    // Without MEASURES the song has one measure per measure line.
    const int count = argc > 3 ? std::stoi(argv[3]) : static_cast<int>(measures.size());

    CKotoSongData song;
    if (song.NewSong(count, beats, 0, 1) == 0) return 1;
    song.SetHeaderText(benirama::HeaderText::Title, Sjis(title));
    // The altFlags of this row give each string's alternative-choice flag, which is passed along
    // with every note.
    const auto& row = benirama::TuningTable[static_cast<size_t>(tuningRow)];
    for (int m = 0; m < count; ++m) {
        double position = 0.0;  // in cells from the start of the measure
        for (const Event& event : measures[static_cast<size_t>(m) % measures.size()]) {
            // The running position picks the cell and the half. 2.5 cells gives cell 2, slot 1,
            // and 2.25 gives cell 2, slot 0, because only a fraction of 0.5 or more moves to the
            // second half.
            const int cell = static_cast<int>(position);
            const int slot = position - cell >= 0.5 ? 1 : 0;
            const int time = TimeIndexOf(event.cells);
            if (event.rest) {
                song.EnterNote(m, cell, benirama::SLOT_REST, time, slot, 0);
            } else {
                benirama::NoteWord word;
                // The note word carries the pitch of the string in this tuning at the first-string
                // pitch, plus the push code.
                word.note = benirama::StringPitchOf(tuningRow, event.string, first);
                word.push = event.push;
                const int alt = row.altFlags[static_cast<size_t>(event.string)];
                song.EnterNote(m, cell, benirama::EncodeNoteWord(word), time, slot, alt);
                // The second string is added after EnterNote, because EnterNote clears any second
                // note.
                if (event.string2 >= 0) {
                    song.AddSecondNote(m, cell,
                                       benirama::StringPitchOf(tuningRow, event.string2, first),
                                       time, slot, row.altFlags[static_cast<size_t>(event.string2)]);
                }
            }
            // The lyric is converted to Shift-JIS and goes into lyric field `slot` of the event's
            // cell.
            if (!event.lyric.empty()) song.SetLyric(m, cell, Sjis(event.lyric), slot);
            // The position advances by each event's length, whether or not the event is a rest.
            position += event.cells;
        }
    }
    if (song.SaveSong(argv[2]) == 0) {
        std::fprintf(stderr, "make_song: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
