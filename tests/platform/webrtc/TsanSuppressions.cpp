// Races that the thread sanitizer reports inside the WebRTC engine, a static library
// not built with it: its reference counts and buffers are guarded by atomics and
// locks the sanitizer cannot see. Only the engine's own classes are listed, so a
// race in our code is still reported. Read only by the thread sanitizer's runtime.
extern "C" const char* __tsan_default_suppressions() {
    return "race:cricket::SrtpSession\n"
           "race:rtc::CopyOnWriteBuffer\n"
           "race:webrtc::NetEqImpl\n"
           "race:webrtc::BaseRtpStringExtension\n"
           // The echo canceller hands render blocks to the capture side through a
           // lock-free queue.
           "race:webrtc::FrameBlocker\n"
           "race:webrtc::EchoCanceller3\n";
}
