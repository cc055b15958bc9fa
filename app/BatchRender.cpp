#include "app/BatchRender.h"

#include <cstdio>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QImage>

#include "picture/ImageLibrary.h"
#include "render/PageBuilder.h"
#include "render/ScoreOutput.h"
#include "score/CKotoSongData.h"
#include "support/Files.h"

namespace benirama {

namespace {

constexpr const char* kTuningNames[] = {"hira", "kumoi", "gaku", "nogi", "kokin"};

// Lowest note the octave fit brings the song up to, and highest it brings it down to.
constexpr int32_t kFitLowest = 62;
constexpr int32_t kFitHighest = 81;

void Explain(const char* what, const std::string& path) {
    std::fprintf(stderr, "benirama: %s: \"%s\"\n", what, path.c_str());
}

}  // namespace

// Notes are kept within 1..127 by TransposeNotes, so each loop ends; the bounds only guard
// against a document that refuses to move.
void FitSongIntoRange(CSongData& song) {
    int32_t lowest = 0;
    int32_t highest = 0;
    song.NoteRange(-1, -1, lowest, highest);
    for (int guard = 0; guard < 12 && lowest < kFitLowest; ++guard) {
        if (song.TransposeNotes(12) == 0) break;
        song.NoteRange(-1, -1, lowest, highest);
    }
    for (int guard = 0; guard < 12 && highest > kFitHighest; ++guard) {
        if (song.TransposeNotes(-12) == 0) break;
        song.NoteRange(-1, -1, lowest, highest);
    }
}

int32_t BatchLayout(const CommandLineRequest& request) {
    return request.layoutName == "tate" ? kVerticalScore : kHorizontalScore;
}

int32_t BatchTuningId(const CommandLineRequest& request) {
    for (int32_t id = 0; id < static_cast<int32_t>(std::size(kTuningNames)); ++id) {
        if (request.tuningName == kTuningNames[id]) return id;
    }
    return -1;
}

BatchResult RunBatch(const CommandLineRequest& request, SettingsBlock& settings,
                     ScoreRenderer& renderer) {
    const int32_t layout = BatchLayout(request);
    settings.outputTitle = 1;
    settings.outputLyrics = 1;

    // Loading shows every song in the first key of the table; the request's key follows.
    CKotoSongData song;
    int32_t measures = 0;
    int32_t beats = 0;
    int32_t key = 0;
    if (song.LoadSong(request.songPath, measures, beats, key) == 0) {
        Explain("the song file could not be loaded", request.songPath);
        return BatchResult::kSongNotLoaded;
    }
    song.ChangeKey(song.keyIndex(), 0);
    song.ChangeKey(song.keyIndex(), request.key);
    FitSongIntoRange(song);

    renderer.SetFirstStringPitch(request.firstString);
    const int32_t tuningId = BatchTuningId(request);
    if (tuningId >= 0) renderer.SetTuning(tuningId);

    int32_t topMeasure = 0;
    ScoreOutputSource source;
    source.renderer = &renderer;
    source.song = &song;
    source.topMeasure = &topMeasure;
    source.outputTitle = settings.outputTitle;
    source.outputLyrics = settings.outputLyrics;
    QImage pixels;
    const int written = layout == kVerticalScore
                            ? ExportVerticalScoreImage(source, request.imagePath, &pixels)
                            : ExportHorizontalScoreImage(source, request.imagePath, &pixels);
    if (written == 0) {
        // Nothing new is at the path: re-encoding would touch whatever file was there before.
        Explain("the image file could not be written", request.imagePath);
        return BatchResult::kImageNotWritten;
    }
    // The image library is handed the pixels the file was just written from rather than
    // decoding the file again.
    const int32_t image = OpenWrittenImage(request.imagePath, pixels);
    if (ConvertWrittenImage(request.imagePath, image, 100, 0) == 0) {
        Explain("the image could not be converted to the format of its extension",
                request.imagePath);
        return BatchResult::kImageNotWritten;
    }
    return BatchResult::kWritten;
}

int RunBatchProcess(const CommandLineRequest& request, int argc, char** argv) {
    // A batch run shows no window, so it needs no display server at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the program name reaches Qt: a song or image path must never be read as one of
    // Qt's own options ("-platform", "-style", ...).
    int qtArgc = argc > 0 ? 1 : 0;
    QGuiApplication application(qtArgc, argv);

    SettingsBlock settings;
    BatchResult result = BatchResult::kImageNotWritten;
    {
        // The store writes the record back when it goes, after the render.
        const std::string settingsPath =
            JoinPath(GetSettingsFolder("Benirama"), "setup.ini");
        CConfigControl store(settingsPath, settings, SettingsBlock{});
        settings.verticalWidth = 0;
        const std::unique_ptr<ScoreRenderer> renderer =
            BuildPanels(BatchLayout(request), settings.verticalWidth, settings.firstStringPitch,
                        settings.tuningId, {}, nullptr, nullptr);
        result = RunBatch(request, settings, *renderer);
    }
    return static_cast<int>(result);
}

}  // namespace benirama
