// The module as a host sees it: the DLL's exports and the public contract. A call that must not fail throws when it
// does; the others give their result. Any thread may call the objects.
//
//     const Module module;
//     Capture capture(module, {NTV2_CHANNEL2});
//     capture.Set(L"capture_cc", L"true");
//     const Frame frame = capture.Next();
#pragma once

#include <kestrix/device_aja2.h>
#include <ntv2sim/rig.h>

#include <filesystem>
#include <string>

#include "support/frames.h"

namespace kx::test {

// Boards that share their locks with no board of another test. They must be the rig's first.
void AddOwnBoards(ntv2sim::Rig& _rig, NTV2DeviceID _model, int _count = 1);
std::string OwnBoardName(int _board);

// The DLL, loaded for as long as this lives. Its objects must go first.
class Module {
public:
    static constexpr const wchar_t* kName = L"KXDevice_AJA2.dll";

    explicit Module(const std::filesystem::path& _path = kName);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module() { FreeLibrary(m_dll); }

    template <class... Arguments>
    HRESULT Call(const char* _export, Arguments... _arguments) const {
        return reinterpret_cast<HRESULT(WINAPI*)(Arguments...)>(Export(_export))(_arguments...);
    }

    HRESULT Create(REFCLSID _clsid, CComPtr<IUnknown>& _object, IUnknown* _outer = nullptr) const;
    CComPtr<IUnknown> Create(REFCLSID _clsid) const;

private:
    void* Export(const char* _name) const;

    HMODULE m_dll;
};

// What both objects have.
class Device {
public:
    explicit Device(CComPtr<IUnknown> _object) : m_object(std::move(_object)) {}

    template <class Interface>
    CComPtr<Interface> As() const {
        return Need<Interface>(m_object.Get());
    }

    void Set(const wchar_t* _name, std::wstring_view _value) const;
    // Empty when it is not set.
    std::wstring Get(const wchar_t* _name) const;

    // Where a channel stands in the list, for boards that are named by OwnBoardName.
    int IndexOf(ntv2sim::ChannelId _channel) const;
    HRESULT Select(ntv2sim::ChannelId _channel) const;
    bool IsBusy(ntv2sim::ChannelId _channel) const;
    HRESULT Close() const { return As<IKXDevice>()->DeviceClose(); }

    // The video formats that the selected channel lists.
    std::vector<VidProps> Formats() const;
    VidProps Format(eMVideoFormat _format) const;

private:
    CComPtr<IUnknown> m_object;
};

// A capture object and one reader of it. A copy made with AnotherReader has a queue of its own.
class Capture : public Device {
public:
    using Device::Device;
    Capture(const Module& _module, ntv2sim::ChannelId _channel);

    Capture AnotherReader() const { return Capture(As<IUnknown>()); }

    void Ask(const VidProps& _format) const;
    HRESULT Start() { return As<IKXSource_I>()->SourceInit(&m_reader); }

    // Null when no frame comes in that time.
    Frame Take(DWORD _milliseconds = 0, const wchar_t* _options = nullptr);
    // Throws when no frame comes within a test's patience.
    Frame Next();

private:
    LONGLONG m_reader = 0;
};

class Playout : public Device {
public:
    using Device::Device;
    Playout(const Module& _module, ntv2sim::ChannelId _channel);

    HRESULT Put(IKXFrame* _frame) const { return As<IKXReceiver>()->ReceiverFramePut(_frame, 0, nullptr); }
};

}  // namespace kx::test
