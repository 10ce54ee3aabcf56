// The smallest capture class: the framework's parts over devices that have no board and do what a test tells them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "com/bstr.h"
#include "framework/device_base.h"

namespace kx::test {

// What the devices of one object were asked to do, such as L"A open", in order.
using Journal = std::vector<std::wstring>;

class TestDevice final : public MCaptureBase {
public:
    TestDevice(const std::wstring& _name, Journal& _journal) : MCaptureBase(_name, nullptr), m_journal(_journal) {}

    bool IsBusy() override { return busy; }
    bool CheckVidProps(const VidProps& _video) override { return !takesVideo || takesVideo(_video); }
    bool CheckAudProps(const AudProps& _audio) override { return !takesAudio || takesAudio(_audio); }

    bool Reserved18(std::vector<VidProps>& _videoFormats) override {
        _videoFormats = ownVideoList;
        return !ownVideoList.empty();
    }

    HRESULT Capture_OnPropsSet(std::wstring_view _name, std::wstring_view _value) override {
        if (_name == kAudioEnabledProperty) {
            audioSwitch = _value == L"true";
            return S_OK;
        }
        Note(std::wstring(_name) + L'=' + std::wstring(_value));
        return propsResult;
    }

    HRESULT Capture_Open(const XMLParse::XMLNodePtr& /*_props*/) override {
        Note(L"open");
        if (SUCCEEDED(openResult)) m_state = eMS_Stopped;
        return openResult;
    }

    HRESULT Capture_Start(const AVProps& _wanted, MFrameCallback* _callback) override {
        Note(L"start");
        if (const HRESULT result = onStart ? onStart() : S_OK; FAILED(result)) return result;
        SetFormat(_wanted);
        m_callback = _callback;
        m_state = eMS_Started;
        if (!onThread) return S_OK;
        return m_thread.Start([this] {
            do onThread();
            while (m_thread.IsWanted());
        });
    }

    HRESULT Capture_Stop() override {
        const DeliveryInterrupt interrupt(m_callback);
        m_thread.Stop();
        m_state = eMS_Stopped;
        return S_OK;
    }

    HRESULT Capture_Close() override {
        Note(L"close");
        Capture_Stop();
        m_callback = nullptr;
        m_state = eMS_Closed;
        return S_OK;
    }

    // As the device's thread does. The device must be started.
    HRESULT Deliver(IKXFrame* _frame, std::wstring_view _info = {}, HRESULT _result = S_OK) {
        return m_callback.load()->OnFrameReady(_frame, _result, _info);
    }

    bool busy = false;
    bool audioSwitch = true;
    HRESULT openResult = S_OK;
    HRESULT propsResult = S_OK;
    std::function<HRESULT()> onStart;
    std::function<void()> onThread;  // run again and again on a thread of the device's own while it is started
    std::function<bool(const VidProps&)> takesVideo;
    std::function<bool(const AudProps&)> takesAudio;
    std::vector<VidProps> ownVideoList;

private:
    // The framework's device lock orders the calls of all devices.
    void Note(const std::wstring& _call) { m_journal.push_back(GetName() + L' ' + _call); }

    Journal& m_journal;
    CSimpleThreadBase m_thread;
};

class TestCapture : public KXDeviceBase_Capture {
public:
    using Interfaces = InterfaceMap<IKXProps, IKXSource_I, IKXDevice, IKXFormat>;

    explicit TestCapture(const std::vector<CAutoObj<TestDevice>>& _devices) : KXDeviceBase_Capture(L"TestCapture") {
        for (const CAutoObj<TestDevice>& device : _devices) m_listed.Add(device->GetName(), device);
    }

    HRESULT FinalConstruct() {
        SetDevices(std::move(m_listed));
        return S_OK;
    }

private:
    DeviceMap<MCaptureBase> m_listed;
};

// A BSTR for the length of a call.
class Text {
public:
    Text(const wchar_t* _text) : m_text(_text) {}
    operator BSTR() const { return m_text.Get(); }

private:
    CComBSTR m_text;
};

// An object with the devices A, B and C, of which A is open.
class CaptureFixture : public testing::Test {
protected:
    CaptureFixture() {
        Create();
        journal.clear();
    }

    // Replaces the object. The journal then holds what the creation did.
    void Create() {
        object.Release();
        journal.clear();
        object = MakeObject<TestCapture>(std::vector{a, b, c});
    }

    void CreateWithNoCurrentDevice() {
        a->busy = b->busy = c->busy = true;
        Create();
    }

    Journal TakeJournal() { return std::exchange(journal, {}); }

    HRESULT Set(const wchar_t* _name, const wchar_t* _value) { return object->PropsSet(Text(_name), Text(_value)); }

    // The value, or "(unset)".
    std::wstring Get(const wchar_t* _name) {
        CComBSTR value;
        const HRESULT result = object->PropsGet(Text(_name), value.Put());
        EXPECT_TRUE(SUCCEEDED(result));
        return result == S_OK ? value.Str() : L"(unset)";
    }

    Journal journal;
    const CAutoObj<TestDevice> a = MakeAutoObj<TestDevice>(L"A", journal);
    const CAutoObj<TestDevice> b = MakeAutoObj<TestDevice>(L"B", journal);
    const CAutoObj<TestDevice> c = MakeAutoObj<TestDevice>(L"C", journal);
    CComPtr<CComObject<TestCapture>> object;
};

inline VidProps Video(uint32_t _format, uint32_t _fourCC = 0) {
    VidProps video{};
    video.videoFormat = _format;
    video.fourCC = _fourCC;
    return video;
}

}  // namespace kx::test
