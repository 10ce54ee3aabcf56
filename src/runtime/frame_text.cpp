/*
 * Builds the log line from one MFrameInfo record and a few direct questions to the frame about
 * captions, texts and age. KXFrame_InfoStrUnk deals with objects that refuse the frame interface
 * and passes the others to KXFrame_InfoStr, which joins the time, video, audio and content parts
 * in that order. In each part the arguments must match the format string in number, order and
 * type.
 */
#include "runtime/frame_text.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/numbers.h"
#include "com/ptr.h"
#include "log/log.h"
#include "media/aud_props.h"
#include "media/fourcc.h"
#include "media/media_text.h"
#include "runtime/frames.h"
#include "runtime/named_values.h"

namespace kx {
namespace {

// In characters. A longer line loses its end, so the content part is cut first.
constexpr size_t kLongestText = 511;

// The flags carry the speed in seven bits, of which 0x40 stands for standstill.
double Speed(uint32_t _flags) noexcept {
    constexpr int kStandstill = 0x40;
    const auto code = static_cast<int>((_flags & kFrameSpeedMask) >> 24);
    // Without this, a code of 0 would come out as -64/63, slightly faster than full reverse.
    if (code == 0) return 0.0;
    // The two sides have different divisors so that both reach full speed: 0x7E gives 62/62 = 1.0
    // and 0x01 gives -63/63 = -1.0. The highest code, 0x7F, gives 63/62, about 1.016.
    return (code - kStandstill) / (code >= kStandstill ? 62.0 : 63.0);
}

// Bytes divided by bytes per second, in ticks. At 48000 Hz with blocks of 4 bytes a second takes
// 192000 bytes, so 96000 bytes last half of kTicksPerSecond. A block size of 0 returns early,
// since the remainder below would divide by it.
int64_t AudioDuration(const MFrameInfo& _info) noexcept {
    const unsigned int block = AudProps_BlockSize(_info.props.audio);
    if (block == 0) return 0;
    KX_ASSERT_TEXT(_info.audioBytes % block == 0, "nBlock > 0 && _llBytes % nBlock == 0");
    const double bytesPerSecond = static_cast<double>(_info.props.audio.sampleRate) * block;
    return RoundToInt64(static_cast<double>(_info.audioBytes) * kTicksPerSecond / bytesPerSecond);
}

// Tells presence, not quantity: 1 when the frame has a blob of that name, else 0.
int CountItem(IKXFrame& _frame, const wchar_t* _name) {
    unsigned int bytes = 0;
    BYTE* data = nullptr;
    return SUCCEEDED(_frame.BlobGet(CComBSTR(_name).Get(), &bytes, &data)) ? 1 : 0;
}

// A text that is there but empty counts as absent.
bool HasText(IKXFrame& _frame, const wchar_t* _name) {
    CComBSTR text;
    return SUCCEEDED(_frame.StrGet(CComBSTR(_name).Get(), text.Put())) && !text.IsEmpty();
}

std::wstring TimePart(const MFrameInfo& _info) {
    const MFrameTime& time = _info.time;
    // Subtracted unsigned, because extreme times could overflow a signed difference. The format
    // prints it as signed, so a stop that lies 60 before the start shows as -60.
    const uint64_t duration = static_cast<uint64_t>(time.stop) - static_cast<uint64_t>(time.start);
    return Format(L"t:%s..%s(%s) #%d (%I64d) f:%05X%ws B:%.2f ", Time2Str(time.start), Time2Str(time.stop),
                  Timecode2Str(time.timecode), time.timecode.frameCount, duration, time.flags,
                  _info.props.locked ? L"L" : L"U", Speed(time.flags));
}

// gpuFormat holds a format and flags together. The mask leaves the format to be named, and the
// double texture flag is shown as " x2".
std::wstring VideoPart(const VidProps& _video) {
    return Format(L"%d(%d)x%d(%ws)@%.3f%ws %ws%ws(%d:%d%ws) ", _video.width, _video.nRowBytes, _video.height,
                  FourCCToText(_video.fourCC), _video.rate, InterlaceCode(_video.eInterlace),
                  DXGIFormat2StrOrEmpty(_video.gpuFormat & kGpuFormatMask),
                  _video.gpuFormat & kGpuDoubleTexture ? L" x2" : L"", _video.aspectX, _video.aspectY,
                  AspectModeCode(_video.aspectMode));
}

// The sample count comes from the record but the duration from the byte count, so a mismatch
// between the two shows in the log.
std::wstring AudioPart(const MFrameInfo& _info) {
    const AudProps& audio = _info.props.audio;
    return Format(L"%d:%d:%d:%X(%d/%s) ", audio.channels, audio.sampleRate, audio.bitsPerSample, audio.channelMask,
                  _info.audioSamples, Time2Str(AudioDuration(_info)));
}

// Addresses are shown by their low 32 bits, which is enough to tell buffers apart in a log but not
// to find them in a 64-bit process.
std::wstring ContentPart(IKXFrame& _frame, const MFrameInfo& _info) {
    return Format(L"delay=%.3f Dt:%d(CC:%d,%d%ws) Obj:%d Str:%d ID:%I64X V:0x%08X(%d) A:0x%08X(%d) ",
                  NamedValues_AgeMs(&_frame), _info.blobCount, CountItem(_frame, L"C608"), CountItem(_frame, L"C708"),
                  HasText(_frame, L"SCTE-35") ? L" S35" : L"", _info.objectCount, _info.textCount, _info.id,
                  PtrToUint(_info.videoData), _info.videoBytes, PtrToUint(_info.audioData), _info.audioBytes);
}

}  // namespace

std::wstring KXFrame_InfoStr(IKXFrame* _frame) {
    const auto frame = Query<IKXFrame>(_frame);
    // The address printed is the caller's, so zero means a null pointer and anything else an
    // object that gave no frame interface.
    if (!frame) return Format(L"IKXFrame=NULL (0x%08X)", PtrToUint(_frame));
    const MFrameInfo info = KXFrame_InfoGet(frame.Get());
    const std::wstring text =
        TimePart(info) + VideoPart(info.props.video) + AudioPart(info) + ContentPart(*frame, info);
    return text.substr(0, kLongestText);
}

std::wstring KXFrame_InfoStrUnk(IUnknown* _object) {
    CComPtr<IKXFrame> frame;
    // A null object counts as success here, so that KXFrame_InfoStr reports it as NULL and not as
    // a failed query.
    const HRESULT result = _object ? _object->QueryInterface(__uuidof(IKXFrame), frame.PutVoid()) : S_OK;
    if (FAILED(result)) return Format(L"IKXFrame(0x%08X) QI FAILED hr=0x%08X", PtrToUint(_object), result);
    return KXFrame_InfoStr(frame.Get());
}

}  // namespace kx
