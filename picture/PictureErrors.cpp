/*
 * Pairs each GNLL code with its message and reports it through ReportCoded, passing the first
 * entry's message as LookUpMessage's fallback.
 */
#include "picture/PictureErrors.h"

#include <iterator>

#include "support/Diagnostics.h"

namespace benirama {

namespace {

constexpr CodedMessage kMessages[] = {
    {gnll::kImageError, "画像保存でエラーがおきました。"},
    {gnll::kCapacity, "表示部品の数が上限を超えました。"},
};

}  // namespace

void ReportPictureError(uint32_t code) {
    ReportCoded("GNLL", code,
                LookUpMessage(kMessages, std::size(kMessages), code, kMessages[0].message));
}

}  // namespace benirama
