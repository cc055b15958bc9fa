// Points ThreadSanitizer at the suppressions for libraries that are not instrumented (see
// tsan.supp). Options given in TSAN_OPTIONS are read after these and add to them.
#if defined(__SANITIZE_THREAD__)
#define BENIRAMA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BENIRAMA_TSAN 1
#endif
#endif

#ifdef BENIRAMA_TSAN
extern "C" const char* __tsan_default_options() {
    return "suppressions=" BENIRAMA_SOURCE_DIR "/tests/platform/tsan.supp";
}
#endif
