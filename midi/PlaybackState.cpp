/*
 * Holds the single process-wide PlaybackState, which is constructed on its first call.
 */
#include "midi/PlaybackState.h"

namespace benirama {

PlaybackState& PlaybackState::Shared() {
    static PlaybackState state;
    return state;
}

}  // namespace benirama
