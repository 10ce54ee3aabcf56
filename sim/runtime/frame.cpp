#include "sim/runtime/frame.h"

#include "com/bstr.h"

namespace kx::sim {
namespace {

constexpr IID kOwnFrameId = {0x7B1C54D2, 0x90E3, 0x4C6A, {0xB1, 0x5F, 0x2D, 0x88, 0x6E, 0x41, 0xA7, 0x09}};

std::atomic<LONGLONG> g_lastFrameId;

BYTE* DataOrNull(std::vector<BYTE>& _bytes) {
    return _bytes.empty() ? nullptr : _bytes.data();
}

HRESULT HandOut(std::vector<BYTE>& _item, unsigned int* _bytes, BYTE** _data) {
    Required(_bytes) = static_cast<unsigned int>(_item.size());
    Required(_data) = DataOrNull(_item);
    return S_OK;
}

// Answers a call under a frame's lock.
template <class Body>
HRESULT AnswerLocked(RuntimeCall _call, CSRWLock& _lock, Body _body) noexcept {
    return Answer(_call, [&] {
        const std::lock_guard lock(_lock);
        return _body();
    });
}

}  // namespace

FrameState::FrameState(FrameContent _content) : m_content(std::move(_content)), m_id(++g_lastFrameId) {
    m_content.values.numbers[kValueProcessId] = m_processId;
}

MFrameInfo FrameState::Info() {
    const std::lock_guard lock(m_lock);
    const std::span<uint8_t> picture = m_content.picture.Bytes();
    return {.id = m_id,
            .time = m_content.time,
            .props = m_content.props,
            .audioBytes = static_cast<unsigned int>(m_content.audio.size()),
            .videoBytes = static_cast<unsigned int>(picture.size()),
            .videoData = picture.data(),
            .audioData = DataOrNull(m_content.audio),
            .audioSamples = static_cast<unsigned int>(m_content.AudioSamples()),
            .blobCount = static_cast<unsigned int>(m_content.values.blobs.size()),
            .objectCount = static_cast<unsigned int>(m_content.values.attachments.size()),
            .textCount = static_cast<unsigned int>(m_content.values.texts.size())};
}

HRESULT FrameImpl::ProcessIdGet(MFrameOrigin* _origin) noexcept {
    return AnswerLocked(RuntimeCall::ProcessIdGet, m_lock, [&] { Required(_origin).processId = m_processId; });
}

HRESULT FrameImpl::AVPropsGet(AVProps* _props, int* _audioSamples) noexcept {
    return AnswerLocked(RuntimeCall::AVPropsGet, m_lock, [&] {
        Required(_props) = m_content.props;
        Required(_audioSamples) = m_content.AudioSamples();
    });
}

// Nothing is checked, so a test can make a frame that claims more than it holds.
HRESULT FrameImpl::AVPropsSet(const AVProps* _props, unsigned int _flags) noexcept {
    return AnswerLocked(RuntimeCall::AVPropsSet, m_lock, [&] {
        if (_flags != 0) Throw(E_INVALIDARG);
        m_content.props = Required(_props);
    });
}

HRESULT FrameImpl::TimeGet(MFrameTime* _time) noexcept {
    return AnswerLocked(RuntimeCall::TimeGet, m_lock, [&] { Required(_time) = m_content.time; });
}

HRESULT FrameImpl::TimeSet(const MFrameTime* _time) noexcept {
    return AnswerLocked(RuntimeCall::TimeSet, m_lock, [&] { m_content.time = Required(_time); });
}

HRESULT FrameImpl::InfoGet(MFrameInfo* _info) noexcept {
    return Answer(RuntimeCall::InfoGet, [&] { Required(_info) = Info(); });
}

HRESULT FrameImpl::AudioDataGet(unsigned int* _bytes, BYTE** _data) noexcept {
    return AnswerLocked(RuntimeCall::AudioDataGet, m_lock, [&] { return HandOut(m_content.audio, _bytes, _data); });
}

HRESULT FrameImpl::AudioGet(int _channel, unsigned int, unsigned int* _bytes, BYTE** _data) noexcept {
    return AnswerLocked(RuntimeCall::AudioGet, m_lock, [&] {
        // Unchanged samples keep their address, as another thread may be reading them.
        std::vector<BYTE> samples = m_content.AudioChannel(_channel);
        std::vector<BYTE>& kept = m_channels[_channel];
        if (kept != samples) kept = std::move(samples);
        return HandOut(kept, _bytes, _data);
    });
}

HRESULT FrameImpl::AudioPut(const AudProps* _props, unsigned int _bytes, const BYTE* _data) noexcept {
    return AnswerLocked(RuntimeCall::AudioPut, m_lock, [&] {
        if (_data) {
            m_content.AppendAudio(Required(_props), {_data, _bytes});
        } else {
            m_content.audio.clear();
            m_content.props.audio = {};
        }
    });
}

HRESULT FrameImpl::Clone(IKXFrame** _copy, unsigned int _flags, unsigned int _fourCC) noexcept {
    return Answer(RuntimeCall::Clone, [&] {
        Required(_copy) = nullptr;
        return _flags == kCopyWritable ? Copy(_fourCC).CopyTo(_copy) : E_INVALIDARG;
    });
}

HRESULT FrameImpl::BlobGet(BSTR _name, unsigned int* _bytes, BYTE** _data) noexcept {
    return AnswerLocked(RuntimeCall::BlobGet, m_lock, [&] {
        Required(_bytes) = 0;
        Required(_data) = nullptr;
        const auto found = m_content.values.blobs.find(View(_name));
        return found != m_content.values.blobs.end() ? HandOut(found->second, _bytes, _data) : kNotFound;
    });
}

HRESULT FrameImpl::BlobSet(BSTR _name, unsigned short _bytes, const BYTE* _data) noexcept {
    return AnswerLocked(RuntimeCall::BlobSet, m_lock, [&] {
        if (View(_name).empty() || (!_data && _bytes > 0)) Throw(E_INVALIDARG);
        m_content.values.blobs[_name] = std::vector<BYTE>(_data, _data + _bytes);
    });
}

HRESULT FrameImpl::StrGet(BSTR _name, BSTR* _text) noexcept {
    return AnswerLocked(RuntimeCall::StrGet, m_lock,
                        [&] { return m_content.values.GetText(View(_name), Required(_text)); });
}

HRESULT FrameImpl::StrSet(BSTR _name, BSTR _text) noexcept {
    return AnswerLocked(RuntimeCall::StrSet, m_lock, [&] {
        if (View(_name).empty()) Throw(E_INVALIDARG);
        m_content.values.texts[_name] = View(_text);
    });
}

HRESULT FrameImpl::OnReceive() noexcept {
    return Answer(RuntimeCall::OnReceive, [] { return S_OK; });
}

HRESULT FrameImpl::VideoBufferGet(MVideoBuffer* _buffer) noexcept {
    return AnswerLocked(RuntimeCall::VideoBufferGet, m_lock, [&] { Required(_buffer) = m_content.VideoBuffer(); });
}

CComPtr<IKXFrame> FrameImpl::Copy(uint32_t _fourCC) {
    // Shared, so that several readers copy one frame side by side.
    const CSRWLockGuard lock(m_lock, LockMode::Shared);
    return MakeObject<Frame>(m_content.Converted(_fourCC));
}

IUnknown* Frame::Interfaces::Find(Frame* _frame, REFIID _iid) noexcept {
    return _iid == kOwnFrameId ? Identity(_frame) : HidingMap::Find(_frame, _iid);
}

Frame::Frame(FrameContent _content) : FrameImpl(std::move(_content)), NamedValuesImpl(m_content.values, m_lock) {}

Frame& Frame::From(IUnknown* _object) {
    CComPtr<IKXFrame> own;
    if (!_object || FAILED(_object->QueryInterface(kOwnFrameId, own.PutVoid()))) Throw(E_INVALIDARG);
    return static_cast<Frame&>(*own);
}

HRESULT Frame::EventGet(int _index, BSTR* _name, BSTR* _parameter) noexcept {
    return AnswerLocked(RuntimeCall::EventGet, m_lock, [&] {
        if (_index != 0 || !m_content.event) return kNotFound;
        CopyOut(m_content.event->name, _name);
        CopyOut(m_content.event->parameter, _parameter);
        return S_OK;
    });
}

HRESULT Frame::InfoGet(LONGLONG* _reserved1, unsigned int* _processId, LONGLONG* _reserved2) noexcept {
    return AnswerLocked(RuntimeCall::SharedInfoGet, m_lock, [&] {
        Required(_reserved1) = 0;
        Required(_processId) = m_processId;
        Required(_reserved2) = 0;
    });
}

void Frame::SetEvent(FrameEvent _event) {
    const std::lock_guard lock(m_lock);
    m_content.event = std::move(_event);
}

void Frame::SetProcessId(DWORD _processId) {
    const std::lock_guard lock(m_lock);
    m_processId = _processId;
    m_content.values.numbers[kValueProcessId] = _processId;
}

void Frame::Attach(Attachment _attachment) {
    const std::lock_guard lock(m_lock);
    m_content.values.attachments.push_back(std::move(_attachment));
}

}  // namespace kx::sim
