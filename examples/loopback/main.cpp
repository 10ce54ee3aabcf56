// Plays a test programme on one channel of a board, captures it on another, and checks every frame that arrives.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>

#include "programme.h"

namespace {

constexpr const char* kUsage = R"(Plays a test programme on one channel and checks what another captures.

  --format NAME   a video format such as PAL, HD720-50p or HD1080-59i (the default)
  --seconds N     how long to check, up to 1000000; 5 by default
  --out N         the channel that plays, counted from 1; 1 by default
  --in N          the channel that captures; by default the next one
  --list          names the formats that the capturing channel offers, and plays nothing
  --help          this text

It fails when nothing arrives or anything is damaged. Dropped frames are only reported.
)";

constexpr const wchar_t* kModule = L"KXDevice_AJA2.dll";
constexpr LONGLONG kGetTimeout = 5'000'000;  // in 100 ns
constexpr auto kLongestSilence = std::chrono::seconds(20);

struct Options {
    std::string format = "HD1080-59i";
    int seconds = 5;
    int out = 1;
    int in = 0;
    bool list = false;
};

// Counted from the first frame that arrives, since the capture takes a moment to lock to the signal.
struct Tally {
    int sent = 0;
    int received = 0;
    int damaged = 0;

    void Print(const std::string& _heading) const {
        std::printf("%s sent %d, received %d, dropped %d, damaged %d\n", _heading.c_str(), sent, received,
                    sent - received, damaged);
        std::fflush(stdout);
    }
};

constexpr long kMostNumber = 1'000'000;

int PositiveNumber(const std::string& _name, const std::string& _text) {
    char* end = nullptr;
    const long number = std::strtol(_text.c_str(), &end, 10);
    if (_text.empty() || *end != '\0' || number < 1 || number > kMostNumber) {
        throw std::runtime_error(_name + " takes a number from 1 to " + std::to_string(kMostNumber) + ", not \"" +
                                 _text + "\"");
    }
    return static_cast<int>(number);
}

Options ReadOptions(const std::vector<std::string>& _arguments) {
    Options options;
    for (size_t index = 0; index < _arguments.size(); index += 2) {
        const std::string& name = _arguments[index];
        if (name == "--list") {
            options.list = true;
            --index;  // it takes no value
            continue;
        }
        if (name != "--format" && name != "--seconds" && name != "--out" && name != "--in") {
            throw std::runtime_error("unknown option " + name + "; try --help");
        }
        const bool hasValue = index + 1 < _arguments.size() && !_arguments[index + 1].starts_with("--");
        if (!hasValue) throw std::runtime_error(name + " needs a value; try --help");
        const std::string& value = _arguments[index + 1];
        if (name == "--format") {
            options.format = value;
        } else if (name == "--seconds") {
            options.seconds = PositiveNumber(name, value);
        } else if (name == "--out") {
            options.out = PositiveNumber(name, value);
        } else {
            options.in = PositiveNumber(name, value);
        }
    }
    if (options.in == 0) options.in = options.out + 1;
    return options;
}

struct NamedFormat {
    std::string name;
    VidProps props;
};

// What the channel's board can capture. A format's text begins with its name.
std::vector<NamedFormat> FormatsOf(const ComPtr<IKXFormat>& _formats) {
    std::vector<NamedFormat> formats;
    int count = 0;
    Check(_formats->FormatVideoGetCount(eMFT_Input, &count), "FormatVideoGetCount");
    for (int index = 0; index < count; ++index) {
        VidProps format{};
        BSTR text = nullptr;
        Check(_formats->FormatVideoGetByIndex(eMFT_Input, index, &format, &text), "FormatVideoGetByIndex");
        const std::wstring wide = TakeText(text);
        if (format.width == 0) continue;  // "Disabled" and "Custom" are no pictures
        const std::wstring name = wide.substr(0, wide.find(L' '));
        formats.push_back({std::string(name.begin(), name.end()), format});
    }
    return formats;
}

VidProps FindFormat(const ComPtr<IKXFormat>& _formats, const std::string& _name) {
    for (const NamedFormat& format : FormatsOf(_formats)) {
        if (format.name == _name) return format.props;
    }
    throw std::runtime_error("the capture channel has no format " + _name + "; --list names those it has");
}

ComPtr<IUnknown> OpenChannel(REFCLSID _clsid, int _channel, const char* _role) {
    ComPtr<IUnknown> object = CreateObject(_clsid, kModule);
    const auto device = As<IKXDevice>(object);
    Check(device->DeviceSet(eMDT_Video, _channel - 1, nullptr), "Selecting the channel");
    int index = 0;
    BSTR name = nullptr;
    Check(device->DeviceGet(eMDT_Video, &index, &name), "DeviceGet");
    std::printf("%s %ls\n", _role, TakeText(name).c_str());
    return object;
}

// The first frame starts the channel, and each put returns when the board has room for the next.
void Play(const Programme& _programme, const ComPtr<IKXReceiver>& _output, const std::atomic<bool>& _finished) {
    const auto runtime = As<IKXFactory>(CreateObject(CLSID_KXRuntime, L"Quintara.Runtime.dll"));
    for (int number = 0; !_finished;) {
        const ComPtr<IKXFrame> frame = _programme.MakeFrame(*runtime.Get(), number);
        if (Check(_output->ReceiverFramePut(frame.Get(), 0, nullptr), "ReceiverFramePut") == S_OK) ++number;
    }
}

// The first get makes a reader and starts the channel.
Tally Watch(const Programme& _programme, const ComPtr<IKXSource_I>& _input, int _seconds,
            const std::atomic<bool>& _finished) {
    Tally tally;
    LONGLONG reader = 0;
    std::optional<int> last;
    auto lastArrival = std::chrono::steady_clock::now();
    for (int second = 1; second <= _seconds && !_finished;) {
        if (std::chrono::steady_clock::now() - lastArrival > kLongestSilence)
            throw std::runtime_error("nothing arrives");
        ComPtr<IKXFrame> frame;
        const HRESULT result = _input->SourceFrameGetEx(&reader, &frame, kGetTimeout, nullptr);
        if (result == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) continue;
        Check(result, "SourceFrameGetEx");

        // An output shows black before its first frame, and repeats a frame when the next one is late.
        const std::optional<int> number = Programme::NumberOf(*frame.Get());
        if (number == last || (!number && !last)) continue;
        const bool inOrder = number && number > last;
        // A board repeats a late host's last picture in silence. When a busy capture lost the frame itself, that
        // repeat is all that arrives of it, and the frame counts as dropped.
        if (inOrder && Programme::IsSilent(*frame.Get())) continue;
        if (const char* damage = inOrder ? _programme.FindDamage(*frame.Get(), *number) : "picture") {
            std::printf("frame %d: wrong %s\n", number.value_or(-1), damage);
            ++tally.damaged;
        }
        if (!inOrder) continue;

        tally.sent += last ? *number - *last : 1;
        ++tally.received;
        last = number;
        lastArrival = std::chrono::steady_clock::now();
        if (tally.sent >= second * _programme.FramesPerSecond()) tally.Print(std::to_string(second++) + " s:");
    }
    return tally;
}

bool List(const Options& _options) {
    const auto capture = OpenChannel(__uuidof(KXCaptureAJA2), _options.in, "Formats of");
    for (const NamedFormat& format : FormatsOf(As<IKXFormat>(capture))) std::printf("%s\n", format.name.c_str());
    return true;
}

bool Run(const Options& _options) {
    if (_options.list) return List(_options);
    const auto playout = OpenChannel(__uuidof(KXRendererAJA2), _options.out, "Playing on  ");
    const auto capture = OpenChannel(__uuidof(KXCaptureAJA2), _options.in, "Capturing on");
    for (const wchar_t* name : {L"capture_cc", L"capture_vanc"}) {
        Check(As<IKXProps>(capture)->PropsSet(MakeText(name).get(), MakeText(L"true").get()), "PropsSet");
    }
    // A capture takes four links for one 4K or 8K picture only when it is asked for that format.
    const VidProps format = FindFormat(As<IKXFormat>(capture), _options.format);
    Check(As<IKXFormat>(capture)->FormatVideoSet(eMFT_Input, &format), "FormatVideoSet");
    const Programme programme(format);

    // Whichever side ends first, by an error too, ends the other.
    std::atomic<bool> finished = false;
    const auto finishing = [&] { return std::shared_ptr<void>(nullptr, [&](void*) { finished = true; }); };
    auto playing = std::async(std::launch::async, [&] {
        const auto finish = finishing();
        Play(programme, As<IKXReceiver>(playout), finished);
    });
    auto finish = finishing();
    const Tally tally = Watch(programme, As<IKXSource_I>(capture), _options.seconds, finished);
    finish.reset();
    playing.get();

    tally.Print(_options.format + ":");
    return tally.received > 0 && tally.damaged == 0;
}

}  // namespace

int main(int _argc, char** _argv) {
    const std::vector<std::string> arguments(_argv + 1, _argv + _argc);
    if (std::ranges::count(arguments, "--help") > 0) return std::fputs(kUsage, stdout) < 0;
    try {
        Check(CoInitializeEx(nullptr, COINIT_MULTITHREADED), "CoInitializeEx");
        return Run(ReadOptions(arguments)) ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "loopback: %s\n", error.what());
        return 1;
    }
}
