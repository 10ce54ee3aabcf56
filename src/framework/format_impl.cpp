/*
 * Stores the input, adjust and output formats for video and audio, derives the result format from
 * them, and lists the formats to choose from. A setter completes the request, stores it and, for
 * the input, puts it to the object, restoring the former format on refusal. The set lock spans
 * such a change from end to end, while the format lock is held just for reading or writing the
 * stored values, so readers are not kept waiting by the hooks. The lists are filled when first
 * needed and gain the formats that were set.
 */
#include "framework/format_impl.h"

#include <mutex>
#include <utility>

#include "com/bstr.h"
#include "com/error.h"
#include "log/log.h"
#include "media/aud_props.h"
#include "media/media_text.h"
#include "media/video_props.h"
#include "runtime/factory.h"

namespace kx {
namespace {

bool IsFormatType(int _type) {
    // Relies on eMFT_Input being the lowest value and eMFT_Result the highest. The types serve as
    // array indexes, so this test has to come before the cast.
    return _type >= eMFT_Input && _type <= eMFT_Result;
}

// Runs `_work` for a type that exists.
template <class Work>
HRESULT ForType(int _type, Work _work) noexcept {
    if (!KX_ASSERT(IsFormatType(_type))) return E_INVALIDARG;
    return ComBoundary([&] { return _work(static_cast<eMFormatType>(_type)); });
}

const wchar_t* TypeName(int _type) {
    return IsFormatType(_type) ? L"eMFT_Input" : L"###eMFT_Wrong###";
}

std::wstring UserText(const VidProps& _format) {
    return VidProps2Str(_format);
}

std::wstring UserText(const AudProps& _format) {
    return AudProps2Str(_format);
}

template <class Props>
void GiveFormat(const Props& _format, Props* _out, BSTR* _text) {
    // The text comes first: should making it throw, `_out` is still untouched.
    if (_text) CopyOut(UserText(_format), _text);
    if (_out) *_out = _format;
}

template <class Props>
HRESULT GiveEntry(const FormatList<Props>& _list, int _index, Props* _out, BSTR* _text) {
    // An index outside the list gives S_FALSE and leaves both outputs as they were.
    const std::optional<Props> entry = _list.At(_index);
    if (!entry) {
        KX_LOG(kLogError, L"Index is incorrect (is device closed?)");
        return S_FALSE;
    }
    GiveFormat(*entry, _out, _text);
    return S_OK;
}

// Whether frames can be converted to the layout.
bool IsUsableFourCC(uint32_t _fourCC) {
    // 0 names no layout and passes. NV12 has to be known like the others, and needs the GPU
    // pipeline as well.
    return _fourCC == 0 || (Img_IsKnownFourCC(_fourCC) && (_fourCC != kFourCC_NV12 || KXFactory_GpuPipelineGet()));
}

}  // namespace

IMFormatImpl::IMFormatImpl(XMLParse::XMLNodePtr _settings) : m_settings(std::move(_settings)) {}

STDMETHODIMP IMFormatImpl::FormatVideoGetCount(int _type, int* _count) noexcept {
    return ForType(_type, [&](eMFormatType _valid) {
        // Counted even without `_count`, so the call fills an empty list in any case.
        const int count = VideoList(_valid).Count();
        if (_count) *_count = count;
    });
}

STDMETHODIMP IMFormatImpl::FormatVideoGetByIndex(int _type, int _index, VidProps* _format, BSTR* _text) noexcept {
    return ForType(_type, [&](eMFormatType _valid) { return GiveEntry(VideoList(_valid), _index, _format, _text); });
}

STDMETHODIMP IMFormatImpl::FormatVideoSet(int _type, const VidProps* _format) noexcept {
    const HRESULT result = ComBoundary([&] { return SetVideo(_type, _format); });
    // The audio's refusal says so too; SetVideo's trace line before it names the format.
    if (result == kFormatNotAccepted) KX_LOG(kLogError, L"Video format is not supported");
    return result;
}

STDMETHODIMP IMFormatImpl::FormatVideoGet(int _type, VidProps* _format, int* _index, BSTR* _text) noexcept {
    return ForType(_type, [&](eMFormatType _valid) {
        const VidProps format = GetVideo(_valid);
        // For the adjust format the index is left untouched.
        if (_index && _valid != eMFT_Adjust) *_index = VideoList(_valid).Find(format);
        GiveFormat(format, _format, _text);
        // With S_FALSE the outputs have still been written, with a format that is not set.
        return VidProps_IsSet(format) ? S_OK : S_FALSE;
    });
}

// Builds the list anew each time, so that it follows a change of device.
STDMETHODIMP IMFormatImpl::FormatAudioGetCount(int _type, int* _count) noexcept {
    return ForType(_type, [&](eMFormatType _valid) {
        // Formats that SetAudio added are lost here unless they are among those built anew, and an
        // index from before may now mean another entry. The video list is not rebuilt like this;
        // it is filled only while empty.
        m_arrAudioFormat[_valid].Replace(FillAudioFormats(_valid));
        if (_count) *_count = m_arrAudioFormat[_valid].Count();
    });
}

STDMETHODIMP IMFormatImpl::FormatAudioGetByIndex(int _type, int _index, AudProps* _format, BSTR* _text) noexcept {
    return ForType(_type, [&](eMFormatType _valid) { return GiveEntry(AudioList(_valid), _index, _format, _text); });
}

STDMETHODIMP IMFormatImpl::FormatAudioSet(int _type, const AudProps* _format) noexcept {
    return ComBoundary([&] { return SetAudio(_type, _format); });
}

STDMETHODIMP IMFormatImpl::FormatAudioGet(int _type, AudProps* _format, int* _index, BSTR* _text) noexcept {
    if (_type == eMFT_Adjust) return E_INVALIDARG;
    return ForType(_type, [&](eMFormatType _valid) {
        const AudProps format = GetAudio(_valid);
        if (_index) *_index = AudioList(_valid).Find(format);
        GiveFormat(format, _format, _text);
        // A negative channel count is no valid format, yet it counts as a choice that was made and
        // gives S_OK.
        return AudProps_IsValid(format) || format.channels < 0 ? S_OK : S_FALSE;
    });
}

std::vector<VidProps> IMFormatImpl::FillVideoFormats(eMFormatType _type) {
    std::vector<VidProps> formats = StandardVideoFormats();
    // What remains keeps the order of the standard list, so the indexes follow it.
    std::erase_if(formats, [&](const VidProps& _format) { return !CheckVideoFormat(_type, _format); });
    return formats;
}

std::vector<AudProps> IMFormatImpl::FillAudioFormats(eMFormatType _type) {
    std::vector<AudProps> formats = StandardAudioFormats();
    std::erase_if(formats, [&](const AudProps& _format) { return !CheckAudioFormat(_type, _format); });
    return formats;
}

AVProps IMFormatImpl::GetInputFormat() const noexcept {
    AVProps input{};
    // One lock for both halves, so that video and audio belong to the same moment.
    const CSRWLockGuard guard(m_formatLock, LockMode::Shared);
    input.video = m_video[eMFT_Input];
    input.audio = m_audio[eMFT_Input];
    return input;
}

bool IMFormatImpl::HasInputVideo() const noexcept {
    return VidProps_IsSet(GetVideo(eMFT_Input));
}

void IMFormatImpl::AdoptInputFormat(const AVProps& _frame, bool _force) noexcept {
    const CSRWLockGuard guard(m_formatLock, LockMode::Exclusive);
    // A format on trial may still be put back by ApplyInput, which would overwrite one adopted
    // meanwhile. Without force, a video format that is already set also keeps the frame's audio
    // out.
    if (!_force && (m_inputOnTrial || VidProps_IsSet(m_video[eMFT_Input]))) return;
    // Each half is taken only if the frame has it, so a frame without audio leaves the stored
    // audio alone.
    if (VidProps_IsSet(_frame.video)) m_video[eMFT_Input] = _frame.video;
    if (AudProps_IsValid(_frame.audio)) m_audio[eMFT_Input] = _frame.audio;
}

FormatList<VidProps>& IMFormatImpl::VideoList(eMFormatType _type) {
    FormatList<VidProps>& list = m_arrVideoFormat[_type];
    // The test spares building the formats on each call. If the object supports none, the list
    // stays empty and they are built again next time.
    if (list.Count() == 0) list.FillIfEmpty(FillVideoFormats(_type));
    return list;
}

FormatList<AudProps>& IMFormatImpl::AudioList(eMFormatType _type) {
    FormatList<AudProps>& list = m_arrAudioFormat[_type];
    if (list.Count() == 0) list.FillIfEmpty(FillAudioFormats(_type));
    return list;
}

VidProps IMFormatImpl::GetVideo(eMFormatType _type) const noexcept {
    const CSRWLockGuard guard(m_formatLock, LockMode::Shared);
    // The result is never stored but worked out from the other three, so it follows each change at
    // once.
    if (_type != eMFT_Result) return m_video[_type];
    return ResultVideo(m_video[eMFT_Input], m_video[eMFT_Adjust], m_video[eMFT_Output]);
}

AudProps IMFormatImpl::GetAudio(eMFormatType _type) const noexcept {
    const CSRWLockGuard guard(m_formatLock, LockMode::Shared);
    // Audio has no adjust format, so input and output alone decide.
    return _type == eMFT_Result ? ResultAudio(m_audio[eMFT_Input], m_audio[eMFT_Output]) : m_audio[_type];
}

// Puts the former format back unless the object takes the new one, also when a hook throws.
template <class Props>
HRESULT IMFormatImpl::ApplyInput(const Props& _toCheck, Props& _stored, const Props& _former) {
    // Runs without the format lock, so the hooks can read the formats and already see the new one.
    // If Accepts refuses, OnChangeFormat is not called.
    const HRESULT result =
        ComBoundary([&] { return Accepts(_toCheck) && OnChangeFormat() ? S_OK : kFormatNotAccepted; });
    const CSRWLockGuard guard(m_formatLock, LockMode::Exclusive);
    if (FAILED(result)) _stored = _former;
    // The trial ends under the same lock as the restoring, so AdoptInputFormat cannot step in
    // between.
    m_inputOnTrial = false;
    return result;
}

HRESULT IMFormatImpl::SetVideo(int _type, const VidProps* _format) {
    const VidProps given = _format ? *_format : VidProps{};
    KX_LOG(kLogTrace, L"(%ws, %ws)", TypeName(_type), VidProps2DebugStr(given).c_str());
    if (!IsFormatType(_type) || _type == eMFT_Result) return E_INVALIDARG;
    const auto type = static_cast<eMFormatType>(_type);
    // The input is exempt here, as Accepts judges it below.
    if (type != eMFT_Input && !IsUsableFourCC(given.fourCC)) return kFormatNotAccepted;

    // Keeps other setters out until the trial is over; otherwise `former` could be out of date
    // when it is put back.
    const std::lock_guard setLock(m_setLock);
    const bool defaultPixelFormat = m_settings->GetAttribute<bool>(L"format.set_default_pixelformat", true);
    auto [toStore, toCheck] = CompleteVideoRequest(type, given, GetVideo(eMFT_Output), defaultPixelFormat);
    // Refuses before anything is stored. ApplyInput asks again later, as the format may have been
    // merged with the former one by then.
    if (_format && type == eMFT_Input && !Accepts(toCheck)) return kFormatNotAccepted;

    CSRWLockGuard guard(m_formatLock, LockMode::Exclusive);
    VidProps& stored = m_video[type];
    const VidProps former = stored;
    // The merged format serves for comparing, checking and listing; what gets stored is `toStore`.
    if (VidProps_IsSet(toCheck)) toCheck = VidProps_Merge(toCheck, former, defaultPixelFormat);
    // Custom and disabled formats never count as unchanged, so setting one again goes the whole
    // way, hooks included.
    const bool namesARow = toCheck.videoFormat != eMVF_Custom && toCheck.videoFormat != eMVF_Disabled;
    if (type != eMFT_Adjust && namesARow && IsSameFormat(toCheck, former)) {
        // An unchanged format still passes on its aspect mode, without a trial or a call to the
        // hooks.
        stored.aspectMode = toCheck.aspectMode;
        return S_FALSE;
    }
    stored = toStore;
    m_inputOnTrial = type == eMFT_Input;
    // ApplyInput takes this lock again, and a slim reader/writer lock cannot be re-entered:
    // holding on to it would block this thread for good.
    guard.Release();

    const HRESULT result = type == eMFT_Input ? ApplyInput(toCheck, stored, former) : S_OK;
    // A null format clears the setting and adds nothing to the list.
    if (SUCCEEDED(result) && _format) VideoList(type).AddIfAbsent(toCheck);
    return result;
}

HRESULT IMFormatImpl::SetAudio(int _type, const AudProps* _format) {
    const AudProps given = _format ? *_format : AudProps{};
    KX_LOG(kLogTrace, L"(%ws, %ws)", TypeName(_type), AudProps2DebugStr(given).c_str());
    if (!IsFormatType(_type) || _type == eMFT_Result) return E_INVALIDARG;
    const auto type = static_cast<eMFormatType>(_type);

    const std::lock_guard setLock(m_setLock);
    if (_format && !CheckAudioFormat(type, given)) {
        KX_LOG(kLogError, L"Audio format is not supported");
        // An unchanged format gives S_FALSE too; the log line tells the two apart.
        return S_FALSE;
    }
    if (type == eMFT_Adjust) return E_INVALIDARG;

    CSRWLockGuard guard(m_formatLock, LockMode::Exclusive);
    AudProps& stored = m_audio[type];
    const AudProps former = stored;
    const AudProps format = CompleteAudioRequest(given, former);
    // A negative channel count is stored and applied again even if it was there before.
    if (format.channels >= 0 && IsSameFormat(format, former)) return S_FALSE;
    stored = format;
    m_inputOnTrial = type == eMFT_Input;
    // Released for the same reason as in SetVideo. `stored` stays valid, since it refers to an
    // element of a member array.
    guard.Release();

    const HRESULT result = type == eMFT_Input ? ApplyInput(format, stored, former) : S_OK;
    if (SUCCEEDED(result) && _format) AudioList(type).AddIfAbsent(format);
    return result;
}

}  // namespace kx
