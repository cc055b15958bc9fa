/*
 * Turns the coded errors of the three MIDI reporters into user messages and hands each one to
 * ReportCoded with its four-letter prefix. Each reporter has its own constant table, keyed by the
 * codes of its namespace, and passes LookUpMessage a general text of its own.
 */
#include "midi/PlaybackDiagnostics.h"

#include <iterator>

#include "support/Diagnostics.h"

namespace benirama {
namespace {

// Pairs each player code with its message; the order of the entries carries no meaning.
constexpr CodedMessage kPlayerMessages[] = {
    {mdpl::kResolutionTooLarge, "分解能が大きすぎます。"},
    {mdpl::kNoTimer, "タイマーが使用できませんでした。"},
    {mdpl::kTempoTooSlow, "設定されているテンポが遅すぎます。"},
    {mdpl::kInternal, "Midiの演奏機能で内部エラーが起きました。"},
    {mdpl::kPosition, "再生位置に誤りがあります。"},
    {mdpl::kTempo, "テンポに誤りがあります。"},
    {mdpl::kEventData, "演奏情報に誤りがあります。"},
};

// Only the control family's internal code has a text of its own here.
constexpr CodedMessage kControlMessages[] = {
    {mdsp::kInternal, "Midiの演奏機能で内部エラーが発生しました。"},
};

constexpr CodedMessage kDeviceMessages[] = {
    {mdct::kOpenFailed,
     "Midiデバイスのオープンに失敗しました。連続して発生する場合は、ＰＣを再起動してください。"},
    {mdct::kCloseFailed, "Midiデバイスのクローズに失敗しました。"},
    {mdct::kProgramChangeFailed, "Midiデバイスで音色を変更できませんでした。"},
    {mdct::kSysExFailed, "Midiデバイスでエクスクルーシブを送れませんでした。"},
    {mdct::kParameter, "Midiのパラメータに誤りがあります。"},
};

}  // namespace

// The code is passed on unchecked, so a code from another family is still looked up in this
// family's table.
void ReportPlayerError(uint32_t code) {
    ReportCoded("MDPL", code,
                LookUpMessage(kPlayerMessages, std::size(kPlayerMessages), code,
                              "Midiの演奏機能でエラーが発生しました。"));
}

void ReportPlaybackControlError(uint32_t code) {
    // MDSP and MDPL share the same general text, so outside kInternal the two can only be told
    // apart by their prefix.
    ReportCoded("MDSP", code,
                LookUpMessage(kControlMessages, std::size(kControlMessages), code,
                              "Midiの演奏機能でエラーが発生しました。"));
}

void ReportDeviceControlError(uint32_t code) {
    // The device family uses a general text that differs from the playback families.
    ReportCoded("MDCT", code,
                LookUpMessage(kDeviceMessages, std::size(kDeviceMessages), code,
                              "Midi制御でエラーが発生しました。"));
}

}  // namespace benirama
