// Races that the thread sanitizer reports inside libpulse, which is not built with
// it: its threads share buffers under locks and atomics the sanitizer cannot see.
// Linked into the test program; read only by the thread sanitizer's runtime.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n"
           "race:libpulse-simple.so.0\n";
}
