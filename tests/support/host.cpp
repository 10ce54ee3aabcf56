/*
 * Drives the DLL through its exports and COM interfaces, as a host would. Module loads it and
 * creates objects from its class factory; Device finds a channel by its board's name and selects
 * it, and Capture and Playout do so on construction. Methods that return an HRESULT leave the
 * judgement to the test, though the lookups inside them can throw.
 */
#include "support/host.h"

#include <stdexcept>

#include "base/clock.h"
#include "com/bstr.h"
#include "support/wait.h"

namespace kx::test {

void AddOwnBoards(ntv2sim::Rig& _rig, NTV2DeviceID _model, int _count) {
    // Names count from 0, and IndexOf rebuilds them from the board's number in the rig. Boards
    // added earlier would shift the two apart.
    for (int board = 0; board < _count; ++board) _rig.AddBoard(_model, OwnBoardName(board));
}

std::string OwnBoardName(int _board) {
    // The process id keeps the names of test processes that run at the same time apart.
    return "Board " + std::to_string(_board) + " of " + std::to_string(GetCurrentProcessId());
}

Module::Module(const std::filesystem::path& _path) : m_dll(LoadLibraryW(_path.c_str())) {
    // A throwing constructor means that the destructor does not run, so FreeLibrary gets no null
    // handle.
    if (!m_dll) Throw(LastErrorResult());
}

HRESULT Module::Create(REFCLSID _clsid, CComPtr<IUnknown>& _object, IUnknown* _outer) const {
    CComPtr<IClassFactory> factory;
    // The factory comes straight from the loaded DLL, so the class need not be registered.
    const HRESULT found = Call("DllGetClassObject", &_clsid, &IID_IClassFactory, factory.PutVoid());
    return FAILED(found) ? found : factory->CreateInstance(_outer, IID_IUnknown, _object.PutVoid());
}

CComPtr<IUnknown> Module::Create(REFCLSID _clsid) const {
    CComPtr<IUnknown> object;
    ThrowIfFailed(Create(_clsid, object));
    return object;
}

void* Module::Export(const char* _name) const {
    const FARPROC entry = GetProcAddress(m_dll, _name);
    if (!entry) Throw(LastErrorResult());
    return reinterpret_cast<void*>(entry);
}

void Device::Set(const wchar_t* _name, std::wstring_view _value) const {
    ThrowIfFailed(As<IKXProps>()->PropsSet(CComBSTR(_name).Get(), CComBSTR(_value).Get()));
}

std::wstring Device::Get(const wchar_t* _name) const {
    CComBSTR value;
    As<IKXProps>()->PropsGet(CComBSTR(_name).Get(), value.Put());
    return value.Str();
}

int Device::IndexOf(ntv2sim::ChannelId _channel) const {
    const std::string board = OwnBoardName(_channel.board);
    const std::wstring prefix = L"AJA " + std::wstring(board.begin(), board.end());
    int count = 0;
    ThrowIfFailed(As<IKXDevice>()->DeviceGetCount(eMDT_Video, &count));
    for (int index = 0; index < count; ++index) {
        CComBSTR name;
        ThrowIfFailed(As<IKXDevice>()->DeviceGetByIndex(eMDT_Video, index, name.Put(), nullptr));
        // Relies on a board's channels standing together and in order: if its first entry is at 4,
        // NTV2_CHANNEL2, whose value is 1, is at 5.
        if (name.View().starts_with(prefix)) return index + _channel.channel;
    }
    throw std::runtime_error("The object lists no channel of " + board);
}

HRESULT Device::Select(ntv2sim::ChannelId _channel) const {
    return As<IKXDevice>()->DeviceSet(eMDT_Video, IndexOf(_channel), nullptr);
}

bool Device::IsBusy(ntv2sim::ChannelId _channel) const {
    int busy = 0;
    ThrowIfFailed(As<IKXDevice>()->DeviceGetByIndex(eMDT_Video, IndexOf(_channel), nullptr, &busy));
    return busy > 0;
}

std::vector<VidProps> Device::Formats() const {
    int count = 0;
    ThrowIfFailed(As<IKXFormat>()->FormatVideoGetCount(eMFT_Input, &count));
    std::vector<VidProps> formats(count);
    for (int index = 0; index < count; ++index) {
        ThrowIfFailed(As<IKXFormat>()->FormatVideoGetByIndex(eMFT_Input, index, &formats[index], nullptr));
    }
    return formats;
}

VidProps Device::Format(eMVideoFormat _format) const {
    for (const VidProps& format : Formats()) {
        if (format.videoFormat == _format) return format;
    }
    throw std::runtime_error("The channel does not list format " + std::to_string(_format));
}

Capture::Capture(const Module& _module, ntv2sim::ChannelId _channel) : Device(_module.Create(__uuidof(KXCaptureAJA2))) {
    ThrowIfFailed(Select(_channel));
}

void Capture::Ask(const VidProps& _format) const {
    ThrowIfFailed(As<IKXFormat>()->FormatVideoSet(eMFT_Input, &_format));
}

Frame Capture::Take(DWORD _milliseconds, const wchar_t* _options) {
    Frame frame;
    // The result is not looked at, so a failed call that gives no frame looks like a wait that ran
    // out.
    As<IKXSource_I>()->SourceFrameGetEx(&m_reader, frame.Put(), _milliseconds * kTicksPerMs, CComBSTR(_options).Get());
    return frame;
}

Frame Capture::Next() {
    Frame frame;
    // Waits in slices of 100 ms so that Eventually can check its limit in between. The frame that
    // ends the wait is the one returned.
    if (!Eventually([&] { return static_cast<bool>(frame = Take(100)); })) throw std::runtime_error("No frame came");
    return frame;
}

Playout::Playout(const Module& _module, ntv2sim::ChannelId _channel)
    : Device(_module.Create(__uuidof(KXRendererAJA2))) {
    ThrowIfFailed(Select(_channel));
}

}  // namespace kx::test
