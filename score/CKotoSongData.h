#pragma once
// The document the program creates: a koto song. It adds nothing to CSongData but its type.

#include "score/CSongData.h"

namespace benirama {

class CKotoSongData : public CSongData {
public:
    CKotoSongData() = default;
    ~CKotoSongData() override = default;
};

}  // namespace benirama
