/*
 * Turns the command text into a request and back: ParseCommandLine walks it one character at a
 * time through a small state counter, ReadLeadingInt reads its numeric tokens, RebuildCommandLine
 * quotes shell arguments into the form the parser expects, and UsageText gives the help.
 */
#include "app/CommandLine.h"

#include <climits>

namespace benirama {

CommandLineRequest ParseCommandLine(std::string_view text) {
    CommandLineRequest r;
    std::string tokens[4];
    // States 0 and 2 skip to an opening quote, 1 and 3 collect the song and image paths up to the
    // closing quote, and 4 to 7 collect the four blank-separated tokens; "\"a.kcn\" \"b.bmp\" 3
    // hira 4 tate" gives key 3, tuning "hira", first string 4 and layout "tate".
    int state = 0;
    for (const char c : text) {
        if (state == 1) r.batch = true;  // every character seen in state 1 asks for a batch run
        switch (state) {
        case 0:
        case 2:
            if (c == '"') ++state;
            break;
        case 1:
        case 3: {
            std::string& path = state == 1 ? r.songPath : r.imagePath;
            if (c == '"') {
                ++state;
            } else {
                path += c;
            }
            break;
        }
        default: {  // 4..7: tokens 1..4
            std::string& token = tokens[state - 4];
            if (c == ' ') {
                // Runs of blanks count as one and blanks before a token are skipped; in state 7
                // blanks are dropped, so everything after the third separator joins the layout
                // token.
                if (state < 7 && !token.empty()) ++state;
            } else {
                token += c;
            }
            break;
        }
        }
    }
    static const char* const kTokenNames[4] = {"key", "tuning", "first string", "layout"};
    for (int i = 0; i < 4; ++i) {
        // Only the first over-long token is reported, and the fields below are still filled from
        // every token.
        if (tokens[i].size() > CommandLineRequest::kMaxTokenBytes) {
            r.ok = false;
            r.error = std::string("the ") + kTokenNames[i] + " argument \"" + tokens[i] + "\" is longer than " +
                      std::to_string(CommandLineRequest::kMaxTokenBytes) + " bytes";
            break;
        }
    }
    r.key = ReadLeadingInt(tokens[0]);
    r.tuningName = tokens[1];
    r.firstString = ReadLeadingInt(tokens[2]);
    r.layoutName = tokens[3];
    return r;
}

std::string RebuildCommandLine(const std::vector<std::string>& args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ' ';
        // Only the two paths are quoted, so an argument from the third on that holds a blank is
        // not read back as one token.
        if (i < 2) {
            text += '"';
            text += args[i];
            text += '"';
        } else {
            text += args[i];
        }
    }
    return text;
}

int ReadLeadingInt(std::string_view token) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
        negative = token[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = value * 10 + (token[i] - '0');
        // A negative number saturates one step further, so "-99999999999" gives INT_MIN and
        // "99999999999" gives INT_MAX.
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + (negative ? 1 : 0);
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

std::string UsageText() {
    return "Benirama " BENIRAMA_VERSION ": editor and player for koto tablature\n"
           "\n"
           "Usage:\n"
           "  benirama                 start the editor\n"
           "  benirama SONG IMAGE KEY TUNING FIRST LAYOUT\n"
           "                           render SONG as one image file IMAGE and quit\n"
           "  benirama --help          show this text\n"
           "  benirama --version       show the version\n"
           "\n"
           "Batch arguments:\n"
           "  SONG     song file (.kcn, .mwd or an older layout)\n"
           "  IMAGE    image file to write (.bmp; .png and .jpg are re-encoded)\n"
           "  KEY      key number 0..29 the song is transposed to (0 keeps C major)\n"
           "  TUNING   hira (平調子), kumoi (雲井調子), gaku (楽調子), nogi (乃木調子),\n"
           "           kokin (古今調子)\n"
           "  FIRST    pitch of the first string, 0..11 from C (4 is E)\n"
           "  LAYOUT   tate for the vertical score (縦譜); anything else, for example\n"
           "           yoko, for the horizontal score (横譜)\n";
}

}  // namespace benirama
