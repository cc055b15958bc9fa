/*
 * Maps numeric diagnostic codes to message texts for each module prefix and passes prefix, code
 * and text to ReportCoded. Direct reporters look a code up in their table and use a module default
 * for unknown codes. Once-reporters first search their OnceEntry table and print a matched code
 * only while its atomic flag is still clear; unmatched codes fall back to a default or an empty
 * text. The flags are namespace-level statics, so a warning stays silent until the matching Reset
 * function clears them.
 */
#include "midi/MidiDiagnostics.h"

#include <atomic>
#include <iterator>

#include "support/Diagnostics.h"

namespace benirama {
namespace {

// These tables are searched by LookUpMessage; the last argument of each lookup is the text used
// for a code the table does not hold.
constexpr CodedMessage kEventMessages[] = {
    {mdev::kInternal, "Midiのイベントデータで内部エラーが発生しました。"},
    {mdev::kValue, "Midiのイベントデータで値が異常です。"},
    {mdev::kCommand, "Midiのイベントデータでコマンドが異常です。"},
};

constexpr CodedMessage kEventDataMessages[] = {
    {muev::kDataTooLarge,
     "イベントのデータサイズが大きすぎます。MFiの機種依存の音色設定が含まれている場合は問題ありません。"},
    {muev::kDataError, "イベントのデータでエラーが発生しました。"},
};

// Used by the direct MDTK reporter, and as the fallback of WarnMidiTrackOnce for codes outside
// kTrackOnce.
constexpr const char* kTrackDefault = "Midiのトラックデータでエラーが発生しました。";

// 0x0D000002 is also a once-code in kTrackOnce, but through ReportMidiTrackError it prints on
// every call.
constexpr CodedMessage kTrackMessages[] = {
    {0x0D000001, "Midiのトラックデータで内部エラーが発生しました。"},
    {0x0D000002, "未定義のMIDIイベントが含まれていました。"},
    {0x0D000003, "チャネルに誤りがあります。"},
    {0x0D000005, "テンポに誤りがあります。"},
    {0x0D000006, "データの量が多すぎます。"},
    {0x0D000007, "MIDIファイルではないか、マックバイナリがついているファイルです。"},
    {0x0D000008,
     "ドラムで指定されている音が35(バスドラ)～81(オープントライアングル)の範囲内にありません。範囲内に調整しました。"},
    {0x0D00000C, "プログラム・チェンジで不正な番号がありました。0に調整しました。"},
    {0x0D00000D, "ノートオンが重複していました。"},
    {0x0D00000E, "ノートオフが重複していました。"},
    {0x0D000010, "このアルゴリズムで、トップノートは間引かないという機能は未実装です。(無視されます。)"},
    {0x0D000013, "ドラムのバンクセレクトで０以外の値が設定されていました。"},
    {0x0D000014, "ノートナンバーの異常が検出されました。"},
    {0x0D000015, "Midiのトラックデータでテンポデータの異常が検出されました。"},
    {0x0D000018, "中央音の検出に失敗しました。"},
    {0x0D000019, "演奏データが異常です。"},
    {0x0D00001A, "データの追加に失敗しました。"},
    {0x0D00001B, "演奏データが異常です。"},
    {0x0D00001C, "演奏データの分割に失敗しました。"},
    {0x0D00001D, "和音数に異常が発生しました。"},
    {0x0D00001E, "チャネルボリュームに異常が発生しました。"},
    {0x0D00001F, "トラックの結合で異常が発生しました。"},
    {0x0D000020, "チャネルに異常が発生しました。"},
    {0x0D000021, "音符に異常が発生しました。"},
    {0x0D000022, "データの追加で異常が発生しました。"},
    {0x0D000023, "データの処理で異常が発生しました。"},
    {0x0D000024, "値の異常が発生しました。"},
    {0x0D000025, "演奏開始の異常が発生しました。"},
    {0x0D000026, "トラックに異常が発生しました。"},
    {0x0D000027, "拍子に異常が発生しました。"},
    {0x0D000028, "データ追加に異常が発生しました。"},
    {0x0D000029, "データ操作に異常が発生しました。"},
    {0x0D00002A, "和音数の処理に異常が発生しました。"},
    {0x0D00002B, "ピッチベンドの処理に異常が発生しました。"},
    {0x0D00002C, "データ編集の処理に異常が発生しました。"},
    {0x0D00002D, "データ編集の処理に異常が発生しました。"},
};

// Once-codes of the second MDTK reporter with the index of their flag.
struct OnceEntry {
    uint32_t code;
    // Index into the reporter's flag array. Entries may share an index, and it must stay below
    // that array's size.
    int flag;
    const char* message;
};

// Flag indices run 0..7, matching the eight entries of trackOnceFlags.
constexpr OnceEntry kTrackOnce[] = {
    {0x0D000002, 0, "未定義のMIDIイベントが含まれていました。"},
    {0x0D000009, 1, "複数のボリュームが設定されています。"},
    {0x0D00000A, 2, "複数のパンが設定されています。"},
    {0x0D00000B, 3, "サイズが大きすぎるイベントが含まれています。"},
    {0x0D00000F, 4, "音の間引きに失敗しました。"},
    // The engine has one flag for both volume warnings.
    {0x0D000011, 1, "複数のマスターボリュームが設定されています。"},
    {0x0D000012, 5, "トップノートは間引かないを指定していますが、指定をはずして間引きました。"},
    {0x0D000016, 6, "Poly Pressのイベントが含まれていました。"},
    {0x0D000017, 7, "内部処理のエラーでノートナンバーが異常になりましたので０に修正しました。"},
};
std::atomic<bool> trackOnceFlags[8];

constexpr CodedMessage kFormat0Messages[] = {
    {0x04000001, "フォーマット0のファイルではありません。"},
    {0x04000002, "ファイルが開けませんでした。"},
    {0x04000003, "トラック数に誤りがあります。"},
    {0x04000004, "MIDIファイルではないか、ファイルにマックバイナリがついています。"},
    {0x04000005, "Midiのフォーマット0のデータで内部エラーが発生しました。"},
    {0x04000008, "小節数が異常です。"},
    {0x04000009, "演奏データが異常です。"},
    {0x0400000A, "演奏の停止中に異常が発生しました。"},
    {0x0400000B, "ファイルの終端で異常が発生しました。"},
};
// Only one M0DT code is a once-warning, so a single flag is enough.
std::atomic<bool> format0Once;

constexpr CodedMessage kFormat1Messages[] = {
    {0x03000001, "トラック数のエラーです。"},
    {0x03000002, "フォーマット１ではありません。"},
    {0x03000003, "Midiのフォーマット１のデータで内部エラーが発生しました。"},
    {0x03000004, "Midiファイルではないか、ファイルにマックバイナリがついています。"},
    {0x03000005, "ファイルを開けませんでした。"},
    {0x03000006, "マスターボリュームが複数設定されています。"},
    {0x03000007,
     "ドラムにプログラムチェンジが設定されています。(または、チャネル10以外をドラムとして使用するシステムエクスクルーシブが設定されています。)"},
    {0x03000008, "扱えない拍子記号が含まれていました。"},
    {0x03000009, "設定されているテンポの数が多すぎます。"},
    {0x0300000A, "複数のSysExTrackがあります。"},
    {0x0300000B, "システムチャネルが重複しています。"},
    {0x0300000C, "チャネルが重複しています。"},
    {0x03000011,
     "複数プログラムチェンジのトラックを分割しようとしましたが、使用できるチャネルがありませんでした。"},
    {0x03000012, "ドラムトラックがありませんでした。"},
    {0x03000015, "プログラムチェンジが設定されていないトラックがありましたので０を設定しました。"},
    {0x03000016, "マスターボリュームが設定されていませんでしたので127を設定しました。"},
    {0x03000017, "１つのトラックに複数のピッチベンドセンシティビティが設定されていました。"},
    {0x03000018, "ピッチベンドセンシティビティに０が設定されているトラックがありました。"},
    {0x03000019, "データが大きすぎます。"},
    {0x0300001A, "チャネル数で異常が発生しました。"},
    {0x0300001B, "開始位置で異常が発生しました。"},
    {0x0300001D, "システムエクスクルーシブに異常が発生しました。"},
    {0x0300001E, "チャネルに異常が発生しました。"},
    {0x03000020, "プログラムチェンジに異常が発生しました。"},
    {0x03000021, "内部データに異常が発生しました。"},
};

// Indices 0..5 match the six entries of format1OnceFlags.
constexpr OnceEntry kFormat1Once[] = {
    {0x0300000D, 0, "拍子記号の位置が異常です。"},
    {0x0300000E, 1,
     "ドラムからトーンにマッピングしようとしましたが、マッピングのためのあきチャネルがありませんでした。"},
    {0x0300000F, 2, "異なるプログラムチェンジのドラムトラックを結合しようとしました。"},
    {0x03000010, 3, "複数のプログラムチェンジのトラックを結合しようとしました。"},
    {0x03000013, 4,
     "ドラムからトーンにマッピングしようとしましたが、すでに同じトーンのチャネルがありましたので、そのチャネルに挿入しました。"},
    {0x03000014, 5, "ピッチベンドからノートの変換でエラーが発生しました。"},
};
std::atomic<bool> format1OnceFlags[6];

// 0x03000017 is also in kFormat1Messages, but here it is reported under the M1TK prefix and only
// once.
constexpr OnceEntry kFormat1TrackOnce[] = {
    {0x03000017, 0, "複数のピッチベンドセンシティビティが設定されていました。"},
    {0x2E00001A, 1, "拍子記号の位置が異常です。"},
    {0x2E00001B, 2, "ピッチベンドの変換可能範囲を超えて変換しようとしました。"},
};
std::atomic<bool> format1TrackOnceFlags[3];

constexpr CodedMessage kChannelStateMessages[] = {
    {mdss::kTimeSignature, "拍子が異常です。"},
};

// Reports a once-code the first time after a reset; returns false when code is no once-code.
template <size_t N, size_t F>
bool ReportOnce(const char* prefix, const OnceEntry (&table)[N], std::atomic<bool> (&flags)[F],
                uint32_t code) {
    // Linear search where the first entry with the code decides. A matching code returns true even
    // when its flag was already set and nothing is printed.
    for (const OnceEntry& entry : table) {
        if (entry.code != code) continue;
        // exchange sets the flag and returns its old value in one step, so two threads reporting
        // the same code at once print it only one time.
        if (!flags[entry.flag].exchange(true)) ReportCoded(prefix, code, entry.message);
        return true;
    }
    return false;
}

// Clearing lets every once-code of the table print again on its next report.
template <size_t F>
void ClearFlags(std::atomic<bool> (&flags)[F]) {
    for (auto& flag : flags) flag.store(false);
}

}  // namespace

void ReportMidiEventError(uint32_t code) {
    ReportCoded("MDEV", code,
                LookUpMessage(kEventMessages, std::size(kEventMessages), code,
                              "MidiEventでエラーが発生しました。"));
}

void ReportMidiEventDataError(uint32_t code) {
    ReportCoded("MUEV", code,
                LookUpMessage(kEventDataMessages, std::size(kEventDataMessages), code,
                              "音楽データのイベントでエラーが発生しました。"));
}

void ReportMidiTrackError(uint32_t code) {
    ReportCoded("MDTK", code,
                LookUpMessage(kTrackMessages, std::size(kTrackMessages), code, kTrackDefault));
}

// Example: after a reset, 0x0D000009 followed by 0x0D000011 prints only the first, since both use
// flag 1.
void WarnMidiTrackOnce(uint32_t code) {
    if (!ReportOnce("MDTK", kTrackOnce, trackOnceFlags, code)) {
        ReportCoded("MDTK", code, kTrackDefault);
    }
}

void ResetMidiTrackWarnings() {
    ClearFlags(trackOnceFlags);
}

void ReportFormat0Error(uint32_t code) {
    ReportCoded("M0DT", code,
                LookUpMessage(kFormat0Messages, std::size(kFormat0Messages), code,
                              "Midiのフォーマット0のデータでエラーが発生しました。"));
}

void WarnFormat0Once(uint32_t code) {
    // Only the time-signature-position code is tracked; every other code prints each time with an
    // empty text.
    if (code == m0dt::kTimeSignaturePosition) {
        if (!format0Once.exchange(true)) ReportCoded("M0DT", code, "拍子記号の位置が異常です。");
        return;
    }
    ReportCoded("M0DT", code, "");
}

void ResetFormat0Warnings() {
    format0Once.store(false);
}

void ReportFormat1Error(uint32_t code) {
    ReportCoded("M1DT", code,
                LookUpMessage(kFormat1Messages, std::size(kFormat1Messages), code,
                              "Midiのフォーマット１のデータでエラーが発生しました。"));
}

// Codes outside kFormat1Once print each time with an empty text, unlike the track reporters.
void WarnFormat1Once(uint32_t code) {
    if (!ReportOnce("M1DT", kFormat1Once, format1OnceFlags, code)) ReportCoded("M1DT", code, "");
}

void ResetFormat1Warnings() {
    ClearFlags(format1OnceFlags);
}

void WarnFormat1TrackOnce(uint32_t code) {
    // Codes outside kFormat1TrackOnce print each time with the module's default text.
    if (!ReportOnce("M1TK", kFormat1TrackOnce, format1TrackOnceFlags, code)) {
        ReportCoded("M1TK", code, "Midiのフォーマット1のトラックデータでエラーが発生しました。");
    }
}

void ResetFormat1TrackWarnings() {
    ClearFlags(format1TrackOnceFlags);
}

// Its table holds only the time-signature code that ChannelState::BuildRestoreEvents reports; any
// other code gets the default text.
void ReportChannelStateError(uint32_t code) {
    ReportCoded("MDSS", code,
                LookUpMessage(kChannelStateMessages, std::size(kChannelStateMessages), code,
                              "Midiの状態把握処理でエラーが発生しました。"));
}

}  // namespace benirama
