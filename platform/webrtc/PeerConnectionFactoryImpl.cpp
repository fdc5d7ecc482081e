/*
 * Starts the engine and makes its objects. Create builds a FactoryCore step by step: threads
 * first, then the voice engine, then the media engine that plugs into the voice engine's transport
 * and channels, and last the engine's own factory, which takes over the collected dependencies.
 * The resulting core is shared with the connections made later. Sources and tracks are engine
 * objects in thin wrappers, while a local stream is only a labelled list.
 */
#include "platform/webrtc/PeerConnectionFactoryImpl.h"

#include "api/audio_codecs/opus_audio_decoder_factory.h"
#include "api/audio_codecs/opus_audio_encoder_factory.h"
#include "api/call/call_factory_interface.h"
#include "api/make_ref_counted.h"
#include "api/transport/field_trial_based_config.h"
#include "media/engine/webrtc_media_engine.h"
#include "platform/audio/AudioDeviceModule.h"
#include "platform/webrtc/AudioDeviceModuleAdapter.h"
#include "platform/webrtc/EngineFieldTrials.h"
#include "platform/webrtc/EngineTaskQueueFactory.h"
#include "platform/webrtc/MediaStreamImpl.h"
#include "platform/webrtc/PeerConnectionImpl.h"
#include "platform/webrtc/SharedAudioEncoderFactory.h"
#include "platform/webrtc/WebRtcLogSink.h"
#include "rtc_base/network.h"

#include <algorithm>
#include <net/if.h>

namespace platform::webrtc {
namespace {

// The engine can only be told which interfaces to leave out; every interface that
// is not allowed is left out.
std::vector<std::string> ignoredInterfaces(const std::vector<std::string>& allowed) {
    std::vector<std::string> ignored;
    // An empty list means no restriction. Otherwise the result is the complement: with "lo"
    // allowed on a machine that has lo and eth0, it is {"eth0"}.
    if (allowed.empty()) {
        return ignored;
    }
    if (struct if_nameindex* names = if_nameindex()) {
        // The system ends the array with an entry whose index is 0 and whose name is null, not
        // with a count.
        for (auto* n = names; n->if_index != 0 && n->if_name != nullptr; ++n) {
            if (std::find(allowed.begin(), allowed.end(), n->if_name) == allowed.end()) {
                ignored.emplace_back(n->if_name);
            }
        }
        // The names were copied into strings above, so the system's array can be released here.
        if_freenameindex(names);
    }
    return ignored;
}

std::unique_ptr<rtc::Thread> startThread(std::unique_ptr<rtc::Thread> thread, const char* name) {
    // The name is set before the start because the thread takes it on when it begins to run.
    thread->SetName(name, nullptr);
    thread->Start();
    return thread;
}

}  // namespace

std::shared_ptr<PeerConnectionFactory> PeerConnectionFactory::Create(
    std::shared_ptr<audio::AudioDeviceModule> audioDeviceModule, const NetworkSettings& network,
    Error* error) {
    return PeerConnectionFactoryImpl::Create(std::move(audioDeviceModule), network, error);
}

std::shared_ptr<PeerConnectionFactoryImpl> PeerConnectionFactoryImpl::Create(
    std::shared_ptr<audio::AudioDeviceModule> device, const NetworkSettings& network,
    Error* error) {
    // Both installs come before any engine thread or object exists, so even the earliest engine
    // code logs to our sink and sees the trials. FieldTrialBasedConfig below reads those
    // process-wide trials.
    WebRtcLogSink::Install();
    InstallEngineFieldTrials();
    if (!device) {
        setError(error, Error(kWebRtcErrorDomain, WebRtcError::NoAudioDeviceModule,
                              "No audio device module"));
        return nullptr;
    }
    auto core = std::make_shared<FactoryCore>();
    // This thread waits on sockets as well as tasks, so it needs a socket server; the network
    // manager below is built on the same one. The signalling thread handles no sockets and does
    // without.
    core->network = startThread(rtc::Thread::CreateWithSocketServer(), "ombrel-rtc-net");
    core->signaling = startThread(rtc::Thread::Create(), "ombrel-rtc-sig");
    core->voiceEngine = std::make_shared<VoiceEngineImpl>(device);

    ::webrtc::PeerConnectionFactoryDependencies dependencies;
    dependencies.network_thread = core->network.get();
    // The worker's media work (packetising, pacing, send control, stats) is a few
    // hundred small tasks a second that end on the network thread anyway; one thread
    // for both saves a wake-up and a hand-over per packet.
    dependencies.worker_thread = core->network.get();
    dependencies.signaling_thread = core->signaling.get();
    dependencies.task_queue_factory = std::make_unique<EngineTaskQueueFactory>();
    dependencies.call_factory = ::webrtc::CreateCallFactory();
    // No event log: nothing reads one, and each connection's would be a thread.
    dependencies.trials = std::make_unique<::webrtc::FieldTrialBasedConfig>();

    cricket::MediaEngineDependencies media;
    // A bare pointer into dependencies, as is the one for trials below. Both stay valid when
    // dependencies is moved into the factory, because moving a unique_ptr does not move the object
    // it owns.
    media.task_queue_factory = dependencies.task_queue_factory.get();
    media.adm = rtc::make_ref_counted<AudioDeviceModuleAdapter>(
        device, core->voiceEngine->engineTransport());
    // The conference's streams all send the microphone: one encoding per setting.
    media.audio_encoder_factory =
        rtc::make_ref_counted<SharedAudioEncoderFactory>(::webrtc::CreateOpusAudioEncoderFactory());
    media.audio_decoder_factory = ::webrtc::CreateOpusAudioDecoderFactory();
    media.audio_mixer = core->voiceEngine->channels();
    // The transmit mixer runs our own processing module; the engine runs none.
    media.audio_processing = nullptr;
    media.trials = dependencies.trials.get();
    dependencies.media_engine = cricket::CreateMediaEngine(std::move(media));

    auto networkManager = std::make_unique<rtc::BasicNetworkManager>(core->network->socketserver());
    networkManager->set_network_ignore_list(ignoredInterfaces(network.allowedInterfaces));
    dependencies.network_manager = std::move(networkManager);

    core->factory = ::webrtc::CreateModularPeerConnectionFactory(std::move(dependencies));
    if (!core->factory) {
        setError(error, Error(kWebRtcErrorDomain, WebRtcError::FactoryNotStarted,
                              "Cannot start the peer-connection factory"));
        return nullptr;
    }
    ::webrtc::PeerConnectionFactoryInterface::Options options;
    // This mask works by adapter type and the ignore list above by name, and an interface must
    // pass both. To gather on loopback, ignoreLoopback must be false and "lo" must be allowed or
    // the list empty. Options apply to connections created after SetOptions, so they are set
    // before the factory is handed out.
    options.network_ignore_mask = network.ignoreLoopback ? rtc::kDefaultNetworkIgnoreMask : 0;
    core->factory->SetOptions(options);
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<PeerConnectionFactoryImpl>(new PeerConnectionFactoryImpl(core));
}

std::shared_ptr<PeerConnection> PeerConnectionFactoryImpl::CreatePeerConnection(
    const RTCConfiguration& configuration, std::weak_ptr<PeerConnectionObserver> observer,
    Error* error) {
    // The connection gets its own share of the core, so it can outlive this factory object.
    return PeerConnectionImpl::Create(core_, configuration, std::move(observer), error);
}

std::shared_ptr<AudioSource> PeerConnectionFactoryImpl::CreateAudioSource() {
    auto source = core_->factory->CreateAudioSource(cricket::AudioOptions());
    return source ? std::make_shared<AudioSourceImpl>(source) : nullptr;
}

std::shared_ptr<AudioTrack> PeerConnectionFactoryImpl::CreateAudioTrack(
    const std::string& label, std::shared_ptr<AudioSource> source) {
    // The cast gives null both for a null source and for one that is not an AudioSourceImpl.
    auto impl = std::dynamic_pointer_cast<AudioSourceImpl>(source);
    if (!impl) {
        return nullptr;
    }
    auto track = core_->factory->CreateAudioTrack(label, impl->get());
    return track ? std::make_shared<AudioTrackImpl>(track) : nullptr;
}

std::shared_ptr<MediaStream> PeerConnectionFactoryImpl::CreateLocalMediaStream(
    const std::string& label) {
    // Nothing is asked of the engine here: the label reaches it as a stream id when a connection
    // adds the stream's tracks.
    return std::make_shared<MediaStreamImpl>(label);
}

}  // namespace platform::webrtc
