#include "standalone/backends/wasapi_backend.h"

// windows.h first: the COM and audio headers build on it.
#include <windows.h>
//
#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
// The property key below is defined here, not in a library.
#include <initguid.h>
//
#include <functiondiscoverykeys_devpkey.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "framework/flush_to_zero.h"
#include "framework/logger.h"
#include "standalone/backends/capture_fifo.h"
#include "system/com_ptr.h"
#include "system/system_message.h"
#include "system/utf16.h"

namespace orvella {
namespace {

// Memory the callee allocated with CoTaskMemAlloc.
template <typename T>
struct CoTaskMemory {
    T* pointer = nullptr;
    ~CoTaskMemory() { CoTaskMemFree(pointer); }
};

// The sample format's GUID, which no import library carries.
const GUID FLOAT_SAMPLES = {STATIC_KSDATAFORMAT_SUBTYPE_IEEE_FLOAT};

// HRESULT_FROM_WIN32(ERROR_NOT_FOUND): what GetDefaultAudioEndpoint answers when there is no device.
constexpr HRESULT E_NOT_FOUND_RESULT = static_cast<HRESULT>(0x80070490);

const char* direction_word(WasapiDirection direction) {
    return direction == WasapiDirection::Input ? "input" : "output";
}

EDataFlow data_flow(WasapiDirection direction) {
    return direction == WasapiDirection::Input ? eCapture : eRender;
}

std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// The reason a person reads for a failed call: our words for the results a user can act on, the
// system's for the rest.
std::string describe(HRESULT result) {
    switch (result) {
        case AUDCLNT_E_DEVICE_INVALIDATED:
            return "the device was removed or disabled (AUDCLNT_E_DEVICE_INVALIDATED)";
        case AUDCLNT_E_DEVICE_IN_USE:
            return "the device is in exclusive use by another program (AUDCLNT_E_DEVICE_IN_USE)";
        case AUDCLNT_E_SERVICE_NOT_RUNNING:
            return "the Windows Audio service is not running (AUDCLNT_E_SERVICE_NOT_RUNNING)";
        case AUDCLNT_E_UNSUPPORTED_FORMAT:
            return "the device does not take 32-bit float samples (AUDCLNT_E_UNSUPPORTED_FORMAT)";
        case AUDCLNT_E_ENDPOINT_CREATE_FAILED:
            return "the device could not be opened (AUDCLNT_E_ENDPOINT_CREATE_FAILED)";
        case E_ACCESSDENIED:
            return "access to the device was denied (check the privacy settings for the microphone)";
        default:
            break;
    }
    const std::string words = system_message(static_cast<unsigned long>(result));
    return words.empty() ? "error " + hex(result) : words + " (" + hex(result) + ")";
}

void check(HRESULT result, const std::string& what) {
    if (FAILED(result)) throw std::runtime_error(what + ": " + describe(result));
}

// Joins the calling thread to COM's multithreaded apartment for the object's life. A thread that is
// already in an apartment of another kind keeps it: WASAPI works from both.
class ComApartment {
  public:
    ComApartment() {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        joined_ = SUCCEEDED(result);
        if (FAILED(result) && result != RPC_E_CHANGED_MODE) check(result, "COM is not available");
    }
    ~ComApartment() {
        if (joined_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool joined_ = false;
};

std::string endpoint_id(IMMDevice* device) {
    CoTaskMemory<wchar_t> id;
    if (FAILED(device->GetId(&id.pointer))) return {};
    return to_utf8(id.pointer);
}

std::string friendly_name(IMMDevice* device) {
    ComPtr<IPropertyStore> properties;
    if (FAILED(device->OpenPropertyStore(STGM_READ, properties.put()))) return endpoint_id(device);
    PROPVARIANT value;
    PropVariantInit(&value);
    std::string name;
    if (SUCCEEDED(properties->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR) {
        name = to_utf8(value.pwszVal);
    }
    PropVariantClear(&value);
    return name.empty() ? endpoint_id(device) : name;
}

ComPtr<IMMDeviceEnumerator> device_enumerator() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    check(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                           enumerator.put_void()),
          "the audio device list is not available");
    return enumerator;
}

struct Endpoint {
    ComPtr<IMMDevice> device;
    std::string name;
};

std::vector<Endpoint> active_endpoints(IMMDeviceEnumerator* enumerator, WasapiDirection direction) {
    std::vector<Endpoint> endpoints;
    ComPtr<IMMDeviceCollection> collection;
    UINT count = 0;
    if (FAILED(enumerator->EnumAudioEndpoints(data_flow(direction), DEVICE_STATE_ACTIVE, collection.put())) ||
        FAILED(collection->GetCount(&count))) {
        return endpoints;
    }
    for (UINT i = 0; i < count; ++i) {
        Endpoint endpoint;
        if (FAILED(collection->Item(i, endpoint.device.put()))) continue;
        endpoint.name = friendly_name(endpoint.device.get());
        endpoints.push_back(std::move(endpoint));
    }
    return endpoints;
}

void list_devices(const std::vector<Endpoint>& endpoints, WasapiDirection direction) {
    log_info(std::string("The available ") + direction_word(direction) + " devices are:");
    if (endpoints.empty()) log_info("  (none)");
    for (const Endpoint& endpoint : endpoints) log_info("  " + endpoint.name);
}

// The endpoint the user named (by friendly name or endpoint ID), or the default one when `wanted` is
// empty. An empty or unknown name lists the devices first.
Endpoint choose_endpoint(IMMDeviceEnumerator* enumerator, WasapiDirection direction,
                         const std::optional<std::string>& wanted) {
    const std::string word = direction_word(direction);
    if (!wanted) {
        Endpoint endpoint;
        const HRESULT result =
            enumerator->GetDefaultAudioEndpoint(data_flow(direction), eConsole, endpoint.device.put());
        if (result == E_NOT_FOUND_RESULT) throw std::runtime_error("there is no audio " + word + " device");
        check(result, "the default " + word + " device is not available");
        endpoint.name = friendly_name(endpoint.device.get());
        return endpoint;
    }
    std::vector<Endpoint> endpoints = active_endpoints(enumerator, direction);
    if (wanted->empty()) {
        list_devices(endpoints, direction);
        throw std::runtime_error("the " + word + " device name is empty");
    }
    for (Endpoint& endpoint : endpoints) {
        if (endpoint.name == *wanted || endpoint_id(endpoint.device.get()) == *wanted) {
            return std::move(endpoint);
        }
    }
    list_devices(endpoints, direction);
    throw std::runtime_error("there is no " + word + " device named '" + *wanted + "'");
}

// 32-bit float samples, interleaved, at `rate` with the channels (and their speaker positions) of `mix`.
WAVEFORMATEXTENSIBLE float_format(const WAVEFORMATEX& mix, DWORD rate) {
    WAVEFORMATEXTENSIBLE format{};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = mix.nChannels;
    format.Format.nSamplesPerSec = rate;
    format.Format.wBitsPerSample = 32;
    format.Format.nBlockAlign = static_cast<WORD>(4 * mix.nChannels);
    format.Format.nAvgBytesPerSec = rate * format.Format.nBlockAlign;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = 32;
    format.SubFormat = FLOAT_SAMPLES;
    if (mix.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        format.dwChannelMask = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(mix).dwChannelMask;
    } else {
        format.dwChannelMask =
            mix.nChannels == 1 ? SPEAKER_FRONT_CENTER : SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    }
    return format;
}

bool accepts(IAudioClient* client, const WAVEFORMATEXTENSIBLE& format) {
    CoTaskMemory<WAVEFORMATEX> closest;
    return client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &format.Format, &closest.pointer) == S_OK;
}

constexpr REFERENCE_TIME UNITS_PER_SECOND = 10'000'000;  // REFERENCE_TIME counts 100 ns
constexpr REFERENCE_TIME INPUT_BUFFER_PERIODS = 4;

std::uint32_t frames_in(REFERENCE_TIME duration, DWORD rate) {
    return static_cast<std::uint32_t>((duration * static_cast<REFERENCE_TIME>(rate) + UNITS_PER_SECOND / 2) /
                                      UNITS_PER_SECOND);
}

// The client's low-latency interface (Windows 10's shared mode at a period of the client's choosing) when
// the engine offers periods of `frames` in `format`; null otherwise.
ComPtr<IAudioClient3> client_with_period(IAudioClient* client, const WAVEFORMATEXTENSIBLE& format,
                                         std::uint32_t frames) {
    ComPtr<IAudioClient3> client3;
    UINT32 engine_default = 0;
    UINT32 fundamental = 0;
    UINT32 shortest = 0;
    UINT32 longest = 0;
    if (FAILED(client->QueryInterface(__uuidof(IAudioClient3), client3.put_void())) ||
        FAILED(client3->GetSharedModeEnginePeriod(&format.Format, &engine_default, &fundamental, &shortest,
                                                  &longest)) ||
        fundamental == 0 || frames < shortest || frames > longest || (frames - shortest) % fundamental != 0) {
        client3.reset();
    }
    return client3;
}

// What the audio thread holds while it runs: a COM apartment of its own (the stream objects are
// free-threaded, so this thread can call them) and an MMCSS "Pro Audio" task where that service runs.
class AudioThreadRole {
  public:
    AudioThreadRole()
        : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))),
          task_(AvSetMmThreadCharacteristicsW(L"Pro Audio", &task_index_)) {}
    ~AudioThreadRole() {
        if (task_ != nullptr) AvRevertMmThreadCharacteristics(task_);
        if (joined_) CoUninitialize();
    }
    AudioThreadRole(const AudioThreadRole&) = delete;
    AudioThreadRole& operator=(const AudioThreadRole&) = delete;

  private:
    bool joined_;
    DWORD task_index_ = 0;
    HANDLE task_;
};

}  // namespace

// Everything the audio thread works with, set up on the main thread.
struct WasapiBackend::Streams {
    ComApartment apartment;
    Endpoint output;
    ComPtr<IAudioClient> output_client;
    ComPtr<IAudioRenderClient> render;
    std::optional<Endpoint> input;
    ComPtr<IAudioClient> input_client;
    ComPtr<IAudioCaptureClient> capture;
    HANDLE output_event = nullptr;
    HANDLE stop_event = nullptr;

    DWORD rate = 0;
    std::uint32_t output_channels = 0;
    std::uint32_t input_channels = 0;
    std::uint32_t period = 0;
    std::uint32_t buffer_frames = 0;

    // The layout's channels, planar, a period long: what the callback processes in place.
    std::vector<std::vector<float>> channels;
    std::vector<float*> channel_pointers;
    // The layout's input channels that have arrived and not yet been processed.
    CaptureFifo pending;

    ~Streams() {
        if (output_event != nullptr) CloseHandle(output_event);
        if (stop_event != nullptr) CloseHandle(stop_event);
    }

    // Set-up, in this order. [main thread]
    void open_output(const SystemAudioSettings& settings);
    void open_input(std::uint32_t layout_inputs);
    void make_channels(std::uint32_t layout_outputs);

    // One wake-up's work. [audio thread]
    HRESULT take_input();
    HRESULT fill_output(AudioCallback& callback);

  private:
    std::string on_output() const { return " on the output device '" + output.name + "'"; }
    void activate_output();
    HRESULT start_output_stream(const WAVEFORMATEXTENSIBLE& format, std::uint32_t period_size);
    WAVEFORMATEXTENSIBLE start_output_at_a_rate(const WAVEFORMATEX& mix, const SystemAudioSettings& settings);
    void prepare_output_buffer();
    HRESULT render_block(AudioCallback& callback, std::uint32_t frames);
};

void WasapiBackend::Streams::activate_output() {
    check(output.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, output_client.put_void()),
          "could not open the output device '" + output.name + "'");
}

// Starts an event-driven stream in `format` on the output client, at `period_size` where the engine offers
// it, else at the device's own period. Shared mode mixes in float, so a device whose mix format is not float
// gets the engine's converter.
HRESULT WasapiBackend::Streams::start_output_stream(const WAVEFORMATEXTENSIBLE& format,
                                                    std::uint32_t period_size) {
    DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
    const bool converted = !accepts(output_client.get(), format);
    if (converted) {
        flags |= AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    } else if (const ComPtr<IAudioClient3> client3 =
                   client_with_period(output_client.get(), format, period_size)) {
        const HRESULT result =
            client3->InitializeSharedAudioStream(flags, period_size, &format.Format, nullptr);
        if (SUCCEEDED(result)) period = period_size;
        return result;
    }
    REFERENCE_TIME device_period = 0;
    REFERENCE_TIME shortest_period = 0;
    HRESULT result = output_client->GetDevicePeriod(&device_period, &shortest_period);
    if (SUCCEEDED(result))
        result = output_client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, &format.Format, nullptr);
    if (SUCCEEDED(result))
        period = std::max<std::uint32_t>(1, frames_in(device_period, format.Format.nSamplesPerSec));
    return result;
}

// Starts the output stream at the rate asked for where the device takes it, else at the device's own;
// the format it runs in.
WAVEFORMATEXTENSIBLE WasapiBackend::Streams::start_output_at_a_rate(const WAVEFORMATEX& mix,
                                                                    const SystemAudioSettings& settings) {
    const DWORD mix_rate = mix.nSamplesPerSec;
    const auto wanted_rate = static_cast<DWORD>(std::lround(settings.sample_rate));
    WAVEFORMATEXTENSIBLE format = float_format(mix, wanted_rate);
    HRESULT result = E_FAIL;
    if (wanted_rate == mix_rate || accepts(output_client.get(), format))
        result = start_output_stream(format, settings.period_size);
    if (FAILED(result) && wanted_rate != mix_rate) {
        log_info("The output device '" + output.name + "' runs at " + std::to_string(mix_rate) +
                 " Hz in shared mode; --sample-rate " + std::to_string(wanted_rate) + " is not used");
        // A client whose start failed is not started again: a new one is.
        activate_output();
        format = float_format(mix, mix_rate);
        result = start_output_stream(format, settings.period_size);
    }
    check(result, "could not start a stream" + on_output());
    return format;
}

// The device's buffer, the event that says it has room, and the service that fills it.
void WasapiBackend::Streams::prepare_output_buffer() {
    UINT32 frames = 0;
    check(output_client->GetBufferSize(&frames), "no buffer" + on_output());
    buffer_frames = frames;
    output_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (output_event == nullptr || stop_event == nullptr) throw std::runtime_error("could not create events");
    check(output_client->SetEventHandle(output_event), "no event" + on_output());
    check(output_client->GetService(__uuidof(IAudioRenderClient), render.put_void()),
          "no render service" + on_output());
}

void WasapiBackend::Streams::open_output(const SystemAudioSettings& settings) {
    activate_output();
    CoTaskMemory<WAVEFORMATEX> mix;
    check(output_client->GetMixFormat(&mix.pointer), "no mix format" + on_output());
    const WAVEFORMATEXTENSIBLE format = start_output_at_a_rate(*mix.pointer, settings);
    rate = format.Format.nSamplesPerSec;
    output_channels = format.Format.nChannels;
    if (period != settings.period_size) {
        log_info("The output device '" + output.name + "' takes periods of " + std::to_string(period) +
                 " frames in shared mode; --period-size " + std::to_string(settings.period_size) +
                 " is not used");
    }
    prepare_output_buffer();
}

// The input stream at the output's rate, converted by the engine where the device runs at another, and the
// FIFO that holds its frames until the output takes them.
void WasapiBackend::Streams::open_input(std::uint32_t layout_inputs) {
    const std::string on_input = " on the input device '" + input->name + "'";
    check(input->device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, input_client.put_void()),
          "could not open the input device '" + input->name + "'");
    CoTaskMemory<WAVEFORMATEX> input_mix;
    check(input_client->GetMixFormat(&input_mix.pointer), "no mix format" + on_input);
    const WAVEFORMATEXTENSIBLE input_format = float_format(*input_mix.pointer, rate);
    DWORD input_flags = AUDCLNT_STREAMFLAGS_NOPERSIST;
    if (!accepts(input_client.get(), input_format))
        input_flags |= AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    // Polled once per output period, so it holds a few of them.
    const REFERENCE_TIME input_buffer = INPUT_BUFFER_PERIODS * period * UNITS_PER_SECOND / rate;
    check(input_client->Initialize(AUDCLNT_SHAREMODE_SHARED, input_flags, input_buffer, 0,
                                   &input_format.Format, nullptr),
          "could not start a stream at " + std::to_string(rate) + " Hz" + on_input);
    check(input_client->GetService(__uuidof(IAudioCaptureClient), capture.put_void()),
          "no capture service" + on_input);
    input_channels = input_format.Format.nChannels;
    UINT32 input_buffer_frames = 0;
    check(input_client->GetBufferSize(&input_buffer_frames), "no buffer" + on_input);
    pending = CaptureFifo(static_cast<std::size_t>(input_buffer_frames) + 2 * buffer_frames, layout_inputs);
}

// A block is at most a period, and never more than the device's buffer.
void WasapiBackend::Streams::make_channels(std::uint32_t layout_outputs) {
    channels.assign(layout_outputs, std::vector<float>(std::max(period, buffer_frames)));
    for (auto& channel : channels) channel_pointers.push_back(channel.data());
}

// Moves every packet the input device holds into the FIFO.
HRESULT WasapiBackend::Streams::take_input() {
    UINT32 packet = 0;
    HRESULT result = S_OK;
    while (SUCCEEDED(result = capture->GetNextPacketSize(&packet)) && packet > 0) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        result = capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        if (FAILED(result)) return result;
        const bool silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
        pending.push(silent ? nullptr : reinterpret_cast<const float*>(data), input_channels, frames);
        result = capture->ReleaseBuffer(frames);
        if (FAILED(result)) return result;
    }
    return result;
}

// One block of `frames` frames: the input that has arrived (silence where there is none), processed, then
// written to the device, a mono layout on its first two channels.
HRESULT WasapiBackend::Streams::render_block(AudioCallback& callback, std::uint32_t frames) {
    BYTE* data = nullptr;
    const HRESULT result = render->GetBuffer(frames, &data);
    if (FAILED(result)) return result;
    const auto channel_count = static_cast<std::uint32_t>(channels.size());
    pending.pop(channel_pointers.data(), channel_count, frames);
    callback.process(channel_pointers.data(), channel_count, frames);
    auto* samples = reinterpret_cast<float*>(data);
    for (std::uint32_t i = 0; i < frames; ++i) {
        float* frame = samples + static_cast<std::size_t>(i) * output_channels;
        for (std::uint32_t d = 0; d < output_channels; ++d) {
            // Stereo on the first two device channels, mono on both of them; the others stay silent.
            frame[d] = d < 2 ? channel_pointers[std::min(d, channel_count - 1)][i] : 0.0f;
        }
    }
    return render->ReleaseBuffer(frames, 0);
}

// Fills the room the device's buffer has, a period at most at a time.
HRESULT WasapiBackend::Streams::fill_output(AudioCallback& callback) {
    UINT32 padding = 0;
    HRESULT result = output_client->GetCurrentPadding(&padding);
    std::uint32_t room = SUCCEEDED(result) ? buffer_frames - padding : 0;
    while (SUCCEEDED(result) && room > 0) {
        const std::uint32_t frames = std::min(room, period);
        result = render_block(callback, frames);
        room -= frames;
    }
    return result;
}

WasapiBackend::WasapiBackend(const AudioLayout& layout, const SystemAudioSettings& settings, StopSignal& stop)
    : streams_(std::make_unique<Streams>()), stop_(stop) {
    Streams& s = *streams_;
    const ComPtr<IMMDeviceEnumerator> enumerator = device_enumerator();
    s.output = choose_endpoint(enumerator.get(), WasapiDirection::Output, settings.output_device);
    if (settings.input_device)
        s.input = choose_endpoint(enumerator.get(), WasapiDirection::Input, settings.input_device);
    s.open_output(settings);
    if (s.input) s.open_input(layout.inputs);
    s.make_channels(layout.outputs);
}

WasapiBackend::~WasapiBackend() {
    stop();
}

double WasapiBackend::sample_rate() const {
    return static_cast<double>(streams_->rate);
}

std::uint32_t WasapiBackend::period_size() const {
    return streams_->period;
}

std::string WasapiBackend::output_name() const {
    return streams_->output.name;
}

std::optional<std::string> WasapiBackend::input_name() const {
    if (!streams_->input) return std::nullopt;
    return streams_->input->name;
}

std::uint32_t WasapiBackend::output_channels() const {
    return streams_->output_channels;
}

void WasapiBackend::start(AudioCallback& callback) {
    if (running_) return;
    Streams& s = *streams_;
    // The device's buffer starts out silent, so that the first periods do not play what it held.
    BYTE* data = nullptr;
    if (SUCCEEDED(s.render->GetBuffer(s.buffer_frames, &data))) {
        s.render->ReleaseBuffer(s.buffer_frames, AUDCLNT_BUFFERFLAGS_SILENT);
    }
    if (s.capture) check(s.input_client->Start(), "could not start the input device '" + s.input->name + "'");
    if (const HRESULT result = s.output_client->Start(); FAILED(result)) {
        if (s.capture) s.input_client->Stop();
        check(result, "could not start the output device '" + s.output.name + "'");
    }
    ResetEvent(s.stop_event);
    running_ = true;
    thread_ = std::thread([this, &callback] { run(callback); });
}

void WasapiBackend::stop() {
    if (!running_) return;
    running_ = false;
    SetEvent(streams_->stop_event);
    if (thread_.joinable()) thread_.join();
    streams_->output_client->Stop();
    if (streams_->capture) streams_->input_client->Stop();
}

std::optional<std::string> WasapiBackend::failure() const {
    const HRESULT result = failed_result_.load(std::memory_order_acquire);
    if (result == 0) return std::nullopt;
    const char* word = direction_word(static_cast<WasapiDirection>(failed_direction_.load()));
    if (result == AUDCLNT_E_DEVICE_INVALIDATED) {
        return std::string("The WASAPI ") + word + " device was lost: " + describe(result);
    }
    return std::string("The WASAPI ") + word + " device failed: " + describe(result);
}

void WasapiBackend::fail(long result, WasapiDirection direction) {
    failed_direction_.store(static_cast<int>(direction), std::memory_order_relaxed);
    failed_result_.store(result, std::memory_order_release);
    stop_.request();
}

void WasapiBackend::run(AudioCallback& callback) {
    Streams& s = *streams_;
    const AudioThreadRole role;
    const FlushToZeroGuard flush_to_zero;
    const HANDLE events[2] = {s.stop_event, s.output_event};
    // A device that stops sending events is asked for its state all the same every second, so that a lost
    // device is noticed.
    while (WaitForMultipleObjects(2, events, FALSE, 1000) != WAIT_OBJECT_0) {
        if (s.capture) {
            if (const HRESULT result = s.take_input(); FAILED(result)) {
                fail(result, WasapiDirection::Input);
                return;
            }
        }
        if (const HRESULT result = s.fill_output(callback); FAILED(result)) {
            fail(result, WasapiDirection::Output);
            return;
        }
    }
}

std::unique_ptr<AudioBackend> open_system_audio(const AudioLayout& layout,
                                                const SystemAudioSettings& settings, StopSignal& stop) {
    return std::make_unique<WasapiBackend>(layout, settings, stop);
}

std::vector<std::string> wasapi_device_names(WasapiDirection direction) {
    std::vector<std::string> names;
    try {
        const ComApartment apartment;
        const ComPtr<IMMDeviceEnumerator> enumerator = device_enumerator();
        for (const Endpoint& endpoint : active_endpoints(enumerator.get(), direction)) {
            names.push_back(endpoint.name);
        }
    } catch (const std::runtime_error&) {
        // No device list: no names.
    }
    return names;
}

}  // namespace orvella
