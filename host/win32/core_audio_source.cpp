/*
 * Records what the default playback device plays, through a shared-mode WASAPI loopback stream.
 * open() must succeed before start() and drain(), which use the clients and mix format it obtains.
 * Each drain() hands the waiting packets to the caller's callback. Loopback yields no packets
 * while nothing plays, so a second stream plays silence on the same device, and drain() refills it
 * before reading.
 */
#include "core_audio_source.h"

#include "win32_handles.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <string>

namespace velto::host::win32 {
namespace {

// Both streams ask for this length, so drain() has to run more often: otherwise captured sound is
// lost and the queued silence runs out.
constexpr REFERENCE_TIME kBufferDuration = 2'000'000;  // 200 ms in 100 ns units

void freeFormat(WAVEFORMATEX* format) {
    CoTaskMemFree(format);
}
using UniqueFormat = UniqueValue<WAVEFORMATEX*, freeFormat>;

class CoreAudioSource : public SoundSource {
public:
    // Each flag is set only once its client exists, so a source whose open() failed is destroyed
    // without calling through a null pointer.
    ~CoreAudioSource() override {
        if (captureStarted_) capture_->Stop();
        if (keepAliveStarted_) render_->Stop();
    }

    bool open() override {
        ComPtr<IMMDeviceEnumerator> devices;
        if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                    IID_PPV_ARGS(&devices))) ||
            FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device_)) ||
            FAILED(device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                     reinterpret_cast<void**>(capture_.GetAddressOf())))) {
            return false;
        }
        WAVEFORMATEX* mix = nullptr;
        if (FAILED(capture_->GetMixFormat(&mix))) return false;
        format_.reset(mix);
        // The format's extra bytes follow the structure and belong to the record: an extensible
        // format has cbSize 22, giving 18 + 22 = 40 bytes.
        record_.assign(reinterpret_cast<const char*>(mix), sizeof(WAVEFORMATEX) + mix->cbSize);
        if (mix->nBlockAlign == 0 ||
            FAILED(capture_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK,
                                        kBufferDuration, 0, mix, nullptr)) ||
            FAILED(capture_->GetService(IID_PPV_ARGS(&captureClient_)))) {
            return false;
        }
        openKeepAlive();
        return true;
    }

    std::string_view formatRecord() const override { return record_; }
    uint16_t blockAlign() const override { return format_.get()->nBlockAlign; }

    bool start() override {
        captureStarted_ = SUCCEEDED(capture_->Start());
        return captureStarted_;
    }

    // Returns false only when the first size query fails. A failure after that ends the round with
    // true, keeping what was already taken; a lasting one shows at the next call's first query.
    bool drain(const Take& take) override {
        topUpSilence();
        UINT32 waiting = 0;
        if (FAILED(captureClient_->GetNextPacketSize(&waiting))) return false;
        while (waiting != 0) {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            if (FAILED(captureClient_->GetBuffer(&data, &frames, &flags, nullptr, nullptr))) {
                return true;
            }
            const size_t bytes = size_t(frames) * blockAlign();
            // A silent packet's buffer content is meaningless, so the callback gets null with the
            // byte count, such as 480 frames × 8 bytes = 3840. Otherwise the data is valid only
            // until ReleaseBuffer, so the callback must use or copy it before returning.
            take((flags & AUDCLNT_BUFFERFLAGS_SILENT) ? nullptr : data, bytes);
            captureClient_->ReleaseBuffer(frames);
            if (FAILED(captureClient_->GetNextPacketSize(&waiting))) return true;
        }
        return true;
    }

private:
    // Optional: without it the file misses the stretches in which nothing played.
    void openKeepAlive() {
        ComPtr<IAudioClient> client;
        ComPtr<IAudioRenderClient> renderClient;
        UINT32 frames = 0;
        BYTE* buffer = nullptr;
        if (FAILED(device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                     reinterpret_cast<void**>(client.GetAddressOf()))) ||
            FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, kBufferDuration, 0,
                                      format_.get(), nullptr)) ||
            FAILED(client->GetService(IID_PPV_ARGS(&renderClient))) ||
            FAILED(client->GetBufferSize(&frames)) ||
            FAILED(renderClient->GetBuffer(frames, &buffer)) ||
            FAILED(renderClient->ReleaseBuffer(frames, AUDCLNT_BUFFERFLAGS_SILENT)) ||
            FAILED(client->Start())) {
            return;
        }
        // Members are set only after every step has succeeded, so topUpSilence() never meets a
        // half-opened stream.
        render_ = std::move(client);
        renderClient_ = std::move(renderClient);
        renderFrames_ = frames;
        keepAliveStarted_ = true;
    }

    void topUpSilence() {
        if (!keepAliveStarted_) return;
        UINT32 queued = 0;
        BYTE* buffer = nullptr;
        // The padding is what is queued but not yet played; only the rest may be requested. With
        // 9600 frames in the buffer and 2000 queued, 7600 are written.
        if (SUCCEEDED(render_->GetCurrentPadding(&queued)) && queued < renderFrames_ &&
            SUCCEEDED(renderClient_->GetBuffer(renderFrames_ - queued, &buffer))) {
            renderClient_->ReleaseBuffer(renderFrames_ - queued, AUDCLNT_BUFFERFLAGS_SILENT);
        }
    }

    ComPtr<IMMDevice> device_;
    ComPtr<IAudioClient> capture_;
    ComPtr<IAudioCaptureClient> captureClient_;
    ComPtr<IAudioClient> render_;
    ComPtr<IAudioRenderClient> renderClient_;
    UniqueFormat format_;
    std::string record_;
    UINT32 renderFrames_ = 0;
    bool captureStarted_ = false;
    bool keepAliveStarted_ = false;
};

}  // namespace

std::unique_ptr<SoundSource> makeCoreAudioSource() {
    return std::make_unique<CoreAudioSource>();
}

}  // namespace velto::host::win32
