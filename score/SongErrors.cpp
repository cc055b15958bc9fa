/*
 * Looks up the message text for an SGDT code in a fixed table and passes the code, the message and
 * the optional detail to the shared coded reporter.
 */
#include "score/SongErrors.h"

#include <iterator>

#include "support/Diagnostics.h"

namespace benirama {
namespace {

constexpr const char* kDefaultMessage = "楽曲情報でエラーがおきました。";

// Code 1 has no row here. kDefaultMessage, which is handed to the lookup below, is also the text
// of code 0.
constexpr CodedMessage kSongMessages[] = {
    {sgdt::kSongError, kDefaultMessage},
    {sgdt::kTimeValueAtSlot, "この位置にその音価は設定できません。"},
    {sgdt::kLyricTooLong, "歌詞は６文字までです。２つの音符に分割して入力してください"},
    {sgdt::kFileSizeRefused, "楽曲ファイルの大きさが正しくないため読み込めません。"},
    {sgdt::kMeasureCountRepaired, "楽曲ファイルの小節数を修正しました。"},
    {sgdt::kKeyIndexRepaired, "楽曲ファイルの調を修正しました。"},
    {sgdt::kHiddenTextsCut, "テキストが楽曲ファイルに収まりきりませんでした。"},
    {sgdt::kNotesClamped, "音域外になった音符を修正しました。"},
};

}  // namespace

void ReportSongError(uint32_t code, const char* detail) {
    const char* message =
        LookUpMessage(kSongMessages, std::size(kSongMessages), code, kDefaultMessage);
    ReportCoded("SGDT", code, message, detail);
}

}  // namespace benirama
