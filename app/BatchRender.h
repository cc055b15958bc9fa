#pragma once
// The batch mode: render one song file as an image file and quit, with no window and nothing
// that waits for a person. RunBatchProcess is the whole run of the process (settings read at
// the start and written at the end, as an interactive run does); RunBatch is the render
// itself, given the settings record and the panels. UI thread (the process's main thread).

#include <cstdint>

#include "app/CommandLine.h"
#include "render/ScoreRenderer.h"
#include "score/CSongData.h"
#include "support/SettingsBlock.h"

namespace benirama {

// How a batch render ended; the process exit status follows from it.
enum class BatchResult : int32_t {
    kWritten = 0,        // the image of the song is at the image path
    kSongNotLoaded = 3,  // the song file could not be read; no image was written
    kImageNotWritten = 4,
};

// 1 for the vertical score (layout name exactly "tate"), else 0.
int32_t BatchLayout(const CommandLineRequest& request);

// Tuning id named by the tuning name ("hira", "kumoi", "gaku", "nogi", "kokin", compared
// exactly), or -1 when it names none.
int32_t BatchTuningId(const CommandLineRequest& request);

// Moves the song by octaves: up until its lowest note is at least 62, then down while its
// highest note is above 81 (a song wider than that ends with its top in range and its bottom
// possibly below). A song without notes is left as it is.
void FitSongIntoRange(CSongData& song);

// Loads the song, transposes it to the requested key and into the koto's range by octaves,
// sets the first-string pitch and tuning of the panels, writes the whole-score image and
// re-encodes it by the image path's extension. renderer holds the panels of the request's
// layout. Sets outputTitle and outputLyrics of settings to 1. Failures are explained on
// standard error.
BatchResult RunBatch(const CommandLineRequest& request, SettingsBlock& settings,
                     ScoreRenderer& renderer);

// The whole batch process: picks Qt's offscreen platform (unless QT_QPA_PLATFORM names
// another), creates the application object, reads "setup.ini" from the settings folder,
// builds the panels, runs the batch and writes "setup.ini" back. Returns the exit status:
// 0 when the image was written from the song, otherwise the BatchResult's value.
int RunBatchProcess(const CommandLineRequest& request, int argc, char** argv);

}  // namespace benirama
