/*
 * Maps the SCRD codes to their Japanese message texts and passes the code, text and optional
 * detail to the coded diagnostics.
 */
#include "render/RenderErrors.h"

#include <iterator>

#include "support/Diagnostics.h"

namespace benirama {

namespace {

constexpr CodedMessage kMessages[] = {
    {scrd::kTooManyItems, "小節内の音符が多すぎるため一部を表示できません。"},
    {scrd::kTooManyPanels, "小節パネルの数が上限を超えました。"},
    {scrd::kPanelsNotBuilt, "楽譜の表示形式が出力と一致しません。"},
    {scrd::kImageNotWritten, "画像ファイルを書き込めませんでした。"},
};

}  // namespace

void ReportRenderError(uint32_t code, const char* detail) {
    // An unknown code falls back to the first message's text.
    ReportCoded("SCRD", code,
                LookUpMessage(kMessages, std::size(kMessages), code, kMessages[0].message), detail);
}

}  // namespace benirama
