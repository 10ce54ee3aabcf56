// A frame of the stand-in runtime. Any thread may call it; the pointers that it hands out are good until the item
// behind them is set again.
#pragma once

#include "sim/runtime/calls.h"
#include "sim/runtime/frame_content.h"
#include "sim/runtime/placeholders.h"

namespace kx::sim {

// What the faces of a frame share.
class FrameState {
protected:
    explicit FrameState(FrameContent _content);
    ~FrameState() = default;

    MFrameInfo Info();

    CSRWLock m_lock;
    FrameContent m_content;
    DWORD m_processId = GetCurrentProcessId();

private:
    const LONGLONG m_id;
};

// IKXFrame. It is a class apart because IKXFrameInfo and IKXNamedValues have methods of the same name and shape,
// which a test must be able to tell from these.
class FrameImpl : public FramePlaceholders, protected FrameState {
public:
    STDMETHODIMP ProcessIdGet(MFrameOrigin* _origin) noexcept override;
    STDMETHODIMP AVPropsGet(AVProps* _props, int* _audioSamples) noexcept override;
    STDMETHODIMP AVPropsSet(const AVProps* _props, unsigned int _flags) noexcept override;
    STDMETHODIMP TimeGet(MFrameTime* _time) noexcept override;
    STDMETHODIMP TimeSet(const MFrameTime* _time) noexcept override;
    STDMETHODIMP InfoGet(MFrameInfo* _info) noexcept override;
    STDMETHODIMP AudioDataGet(unsigned int* _bytes, BYTE** _data) noexcept override;
    STDMETHODIMP AudioGet(int _channel, unsigned int _flags, unsigned int* _bytes, BYTE** _data) noexcept override;
    STDMETHODIMP AudioPut(const AudProps* _props, unsigned int _bytes, const BYTE* _data) noexcept override;
    STDMETHODIMP Clone(IKXFrame** _copy, unsigned int _flags, unsigned int _fourCC) noexcept override;
    STDMETHODIMP BlobGet(BSTR _name, unsigned int* _bytes, BYTE** _data) noexcept override;
    STDMETHODIMP BlobSet(BSTR _name, unsigned short _bytes, const BYTE* _data) noexcept override;
    STDMETHODIMP StrGet(BSTR _name, BSTR* _text) noexcept override;
    STDMETHODIMP StrSet(BSTR _name, BSTR _text) noexcept override;
    STDMETHODIMP OnReceive() noexcept override;
    STDMETHODIMP VideoBufferGet(MVideoBuffer* _buffer) noexcept override;

    // A frame of this process with the same content and creation time; with a FourCC, in that layout.
    CComPtr<IKXFrame> Copy(uint32_t _fourCC);

protected:
    explicit FrameImpl(FrameContent _content) : FrameState(std::move(_content)) {}
    ~FrameImpl() = default;

private:
    std::map<int, std::vector<BYTE>> m_channels;  // what AudioGet has handed out
};

template <class Owner>
class FrameInfoImpl : public IKXFrameInfo {
public:
    STDMETHODIMP InfoGet(MFrameInfo* _info) noexcept override {
        return Answer(RuntimeCall::FrameInfoGet, [&] { Required(_info) = static_cast<Owner*>(this)->Info(); });
    }
};

class Frame : public FrameImpl,
              public FrameInfoImpl<Frame>,
              public IMFrame,
              public FrameEventPlaceholders,
              public SharedObjectPlaceholders,
              public NamedValuesImpl,
              public CComObjectRoot {
public:
    // Answers the frame itself to an identifier that only this DLL knows, and which cannot be hidden.
    struct Interfaces : HidingMap<IKXFrame, IKXFrameInfo, IMFrame, IKXFrameEvent, IKXSharedObject, IKXNamedValues> {
        static IUnknown* Find(Frame* _frame, REFIID _iid) noexcept;
    };

    // The caller's reference keeps it alive. Throws E_INVALIDARG for an object that is no frame of the stand-in.
    static Frame& From(IUnknown* _object);

    STDMETHODIMP EventGet(int _index, BSTR* _name, BSTR* _parameter) noexcept override;
    STDMETHODIMP InfoGet(LONGLONG* _reserved1, unsigned int* _processId, LONGLONG* _reserved2) noexcept override;
    using FrameImpl::InfoGet;

    void SetEvent(FrameEvent _event);
    void SetProcessId(DWORD _processId);
    void Attach(Attachment _attachment);

protected:
    explicit Frame(FrameContent _content);
    ~Frame() = default;

private:
    friend class FrameInfoImpl<Frame>;

    AliveCount<Frame> m_alive;
};

}  // namespace kx::sim
