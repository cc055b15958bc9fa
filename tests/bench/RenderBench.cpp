// Page refresh of the score: RefreshPage rebuilds and draws every visible panel after each
// edit, so one refresh of the 32 vertical panels must stay well inside a frame; and the
// whole-score image that the batch command and the output command write.

#include <memory>
#include <string>

#include <unistd.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "picture/ImageLibrary.h"
#include "picture/Surface.h"
#include "render/PageBuilder.h"
#include "render/ScoreOutput.h"
#include "score/CKotoSongData.h"
#include "support/ShiftJis.h"

namespace {

using namespace benirama;

void EnsureApplication() {
    static std::unique_ptr<QGuiApplication> application;
    if (application) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "render_bench";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QGuiApplication>(argc, argv);
}

// A busy page: every beat holds an eighth with a second string and a lyric, then two
// sixteenths, and every fourth measure a push and a rest.
std::unique_ptr<CKotoSongData> BusySong(int32_t measures) {
    auto song = std::make_unique<CKotoSongData>();
    song->NewSong(measures, 4, 0, 1);
    const std::string lyric = Utf8ToSjis("さく").text;
    for (int32_t m = 0; m < measures; ++m) {
        for (int32_t beat = 0; beat < 4; ++beat) {
            NoteWord word;
            word.note = 62 + (m + beat) % 12;
            word.push = (m % 4 == 0 && beat == 1) ? 1 : 0;
            song->EnterNote(m, beat * 2, EncodeNoteWord(word), 1, 0, 0);
            song->AddSecondNote(m, beat * 2, 74, 1, 0, 0);
            song->SetLyric(m, beat * 2, lyric, 0);
            if (m % 4 == 3 && beat == 3) {
                song->EnterNote(m, beat * 2 + 1, SLOT_REST, 1, 0, 0);
                continue;
            }
            word.push = 0;
            word.note = 67;
            song->EnterNote(m, beat * 2 + 1, EncodeNoteWord(word), 0, 0, 0);
            word.note = 69;
            song->EnterNote(m, beat * 2 + 1, EncodeNoteWord(word), 0, 1, 0);
        }
    }
    return song;
}

void BM_RefreshPage(benchmark::State& state) {
    EnsureApplication();
    const int32_t layout = static_cast<int32_t>(state.range(0));
    const auto song = BusySong(64);
    const auto renderer = BuildPanels(layout, 0, 4, 0, {}, nullptr, nullptr);
    for (auto _ : state) {
        RefreshPage(*renderer, *song, 0, 1, layout);
        benchmark::DoNotOptimize(renderer->PanelSurface(0));
    }
    state.counters["panels"] = PanelCountFor(layout);
}
BENCHMARK(BM_RefreshPage)->Arg(kVerticalScore)->Arg(kHorizontalScore)->Unit(benchmark::kMillisecond);

// The whole-score image of a 256-measure song, in the process that has drawn before (fonts
// loaded): building the canvas page by page and writing the 24-bit bitmap file, and that
// image re-encoded as PNG from the pixels just written.
void BM_ScoreImage(benchmark::State& state) {
    EnsureApplication();
    const int32_t layout = static_cast<int32_t>(state.range(0));
    const bool png = state.range(1) == 1;
    const auto song = BusySong(256);
    const auto renderer = BuildPanels(layout, 0, 4, 0, {}, nullptr, nullptr);
    int32_t topMeasure = 0;
    ScoreOutputSource source;
    source.renderer = renderer.get();
    source.song = song.get();
    source.topMeasure = &topMeasure;
    const std::string path = std::string("/tmp/benirama-bench-") + std::to_string(::getpid()) +
                             (png ? ".png" : ".bmp");
    for (auto _ : state) {
        QImage written;
        const int saved = layout == kVerticalScore
                              ? ExportVerticalScoreImage(source, path, &written)
                              : ExportHorizontalScoreImage(source, path, &written);
        if (saved == 0) state.SkipWithError("the image was not written");
        if (png) ConvertWrittenImage(path, OpenWrittenImage(path, written), 100, 0);
    }
    ::unlink(path.c_str());
    state.SetLabel(png ? "PNG" : "BMP");
}
BENCHMARK(BM_ScoreImage)
    ->Args({kHorizontalScore, 0})
    ->Args({kHorizontalScore, 1})
    ->Args({kVerticalScore, 0})
    ->Args({kVerticalScore, 1})
    ->Unit(benchmark::kMillisecond);

// The primitives a refresh is made of, one call each on a panel-sized surface: where the
// time of a refresh goes.
void BM_SurfacePrimitive(benchmark::State& state) {
    EnsureApplication();
    Surface surface(108, 144);
    surface.SetBackgroundMode(BackgroundMode::kTransparent);
    surface.SelectFont(SurfaceFont{FontFace::kScore, 16});
    const std::string text = Utf8ToSjis("七").text;
    const int64_t which = state.range(0);
    int32_t i = 0;
    for (auto _ : state) {
        const int32_t y = (i++ % 8) * 16;
        switch (which) {
            case 0: surface.DrawText(PixelRect{38, y, 70, y + 16}, text, kTextVCenter); break;
            case 1: surface.Ellipse(PixelRect{20, y, 30, y + 10}, kBlack); break;
            case 2: surface.FillRect(PixelRect{0, y, 108, y + 16}, kWhite); break;
            default:
                surface.MoveTo(0, y);
                surface.LineTo(108, y);
                break;
        }
    }
    state.SetLabel(which == 0 ? "DrawText" : which == 1 ? "Ellipse" : which == 2 ? "FillRect" : "LineTo");
}
BENCHMARK(BM_SurfacePrimitive)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The text conversion every DrawText makes before drawing.
void BM_SjisToUtf8(benchmark::State& state) {
    const std::string text = Utf8ToSjis("七").text;
    for (auto _ : state) benchmark::DoNotOptimize(SjisToUtf8Lossy(text));
}
BENCHMARK(BM_SjisToUtf8)->Unit(benchmark::kMicrosecond);

}  // namespace
