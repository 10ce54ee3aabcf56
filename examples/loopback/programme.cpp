/*
 * Makes the numbered frames of the test programme and judges the frames that come back. MakeFrame
 * and FindDamage work out picture, sound, timecode, captions and cue with the same helpers, so a
 * change to a helper moves both sides together. NumberOf reads the number out of the picture, and
 * FindDamage needs it to know what to expect. The members stay as the constructor left them, so
 * playing and checking can share one object across threads.
 */
#include "programme.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr AudProps kAudio{.channels = 16, .sampleRate = 48000, .bitsPerSample = 32};
// Eight digits of four bits hold a whole int. The upper half of each stamp byte marks it as a
// stamp, and no luma value in kBars has that upper half, so bare bars never read as a number.
constexpr int kStampDigits = 8;
constexpr BYTE kStampZero = 0xC0;

// 75 % bars as Cb, Y, Cr, Y.
constexpr std::array<BYTE, 4> kBars[] = {{128, 180, 128, 180}, {44, 168, 136, 168}, {147, 145, 44, 145},
                                         {63, 133, 52, 133},   {193, 63, 204, 63},  {109, 51, 212, 51},
                                         {212, 28, 120, 28},   {128, 16, 128, 16}};

// 997 Hz at -20 dB, in the upper 24 bits.
int32_t ToneAt(int64_t _sample) {
    // IsToneWhole asks for sample -1 when it tries frame 0 one sample early.
    if (_sample < 0) return 0;
    // The remainder keeps the phase exact however large the sample number grows: 997 whole turns
    // fit into 48000 samples.
    const double turns = static_cast<double>(_sample * 997 % kAudio.sampleRate) / kAudio.sampleRate;
    // Multiplying by 256 after the cast leaves the low byte zero.
    return static_cast<int32_t>(0.1 * (1 << 23) * std::sin(2 * std::numbers::pi * turns)) * 256;
}

// Two CEA-608 characters with odd parity for field 1, and nothing for field 2.
std::array<BYTE, 4> CaptionOf(int _number) {
    constexpr std::string_view kText = "KESTRIX ON AIR  ";
    const auto character = [&](int _offset) {
        // Frame 1 takes characters 2 and 3, S and T. S is 0x53 with four bits set, so it becomes
        // 0xD3; T is 0x54 with three and stays. The text starts again at frame 8.
        const auto code = static_cast<BYTE>(kText[(2 * _number + _offset) % kText.size()]);
        return static_cast<BYTE>(std::popcount(code) % 2 == 0 ? code | 0x80 : code);
    };
    return {character(0), character(1), 0x80, 0x80};
}

// FindDamage searches for this whole element; the closing tag keeps event 5 from matching 50.
std::wstring EventIdOf(int _number) {
    return L"<splice_event_id>" + std::to_wstring(_number) + L"</splice_event_id>";
}

std::wstring CueOf(int _number) {
    return L"<SCTE104><multiple_operation_message><ops><op><opID>0x0101</opID><data><splice_request_data>"
           L"<splice_insert_type>1</splice_insert_type>" +
           EventIdOf(_number) +
           L"<unique_program_id>1</unique_program_id><pre_roll_time>4000</pre_roll_time>"
           L"<break_duration>300</break_duration><avail_num>0</avail_num><avails_expected>0</avails_expected>"
           L"<auto_return_flag>1</auto_return_flag>"
           L"</splice_request_data></data></op></ops></multiple_operation_message></SCTE104>";
}

MFrameInfo InfoOf(IKXFrame& _frame) {
    MFrameInfo info{};
    Check(_frame.InfoGet(&info), "InfoGet");
    return info;
}

}  // namespace

Programme::Programme(const VidProps& _video)
    : m_video(_video), m_framesPerSecond(static_cast<int>(std::lround(_video.rate))) {
    const int pairs = m_video.width / 2;
    for (int pair = 0; pair < 2 * pairs; ++pair) {
        // Two pixels share four bytes. At a width of 1920 there are 960 pairs, 120 to a bar, so
        // pair 120 begins the second bar and pair 960 the first one again.
        const auto& bar = kBars[pair % pairs * std::size(kBars) / pairs];
        m_bars.insert(m_bars.end(), bar.begin(), bar.end());
    }
}

ComPtr<IKXFrame> Programme::MakeFrame(IKXFactory& _runtime, int _number) const {
    const AVProps props{.video = m_video, .audio = kAudio};
    ComPtr<IUnknown> object;
    Check(_runtime.FrameCreate(&props, 0, 0, 0, &object, MakeText(L"no_fill=true gpu=false").get()), "FrameCreate");
    ComPtr<IKXFrame> frame = As<IKXFrame>(object);

    const MFrameInfo info = InfoOf(*frame.Get());
    for (int line = 0; line < m_video.height; ++line) {
        std::ranges::copy(RowOf(_number, line), info.videoData + line * info.props.video.nRowBytes);
    }
    for (int digit = 0; digit < kStampDigits; ++digit) {
        info.videoData[digit] = static_cast<BYTE>(kStampZero + (_number >> 4 * digit & 0xF));
    }

    std::vector<int32_t> samples;
    // Each frame ends where the next begins, so the tone runs on without a gap. At 29.97 the
    // frames hold 1601, 1602, 1601, 1602 and 1602 samples, together 8008.
    for (int64_t sample = FirstSampleOf(_number); sample < FirstSampleOf(_number + 1); ++sample) {
        samples.insert(samples.end(), kAudio.channels, ToneAt(sample));
    }
    const auto audioBytes = static_cast<unsigned>(std::span(samples).size_bytes());
    Check(frame->AudioPut(&kAudio, audioBytes, reinterpret_cast<const BYTE*>(samples.data())), "AudioPut");

    const MFrameTime time{.start = std::llround(_number * 1e7 / m_video.rate),
                          .stop = std::llround((_number + 1) * 1e7 / m_video.rate),
                          .timecode = TimecodeOf(_number)};
    Check(frame->TimeSet(&time), "TimeSet");
    Check(frame->BlobSet(MakeText(L"C608").get(), 4, CaptionOf(_number).data()), "BlobSet");
    if (HasCue(_number)) Check(frame->StrSet(MakeText(L"SCTE-104").get(), MakeText(CueOf(_number)).get()), "StrSet");
    return frame;
}

std::optional<int> Programme::NumberOf(IKXFrame& _frame) {
    const MFrameInfo info = InfoOf(_frame);
    if (info.videoBytes < kStampDigits) return std::nullopt;
    unsigned number = 0;
    for (int digit = 0; digit < kStampDigits; ++digit) {
        // A black picture begins with 0x80 and fails here at once.
        if ((info.videoData[digit] & 0xF0) != kStampZero) return std::nullopt;
        number |= (info.videoData[digit] & 0xFU) << 4 * digit;
    }
    return static_cast<int>(number);
}

bool Programme::IsSilent(IKXFrame& _frame) {
    const MFrameInfo info = InfoOf(_frame);
    const std::span samples(reinterpret_cast<const int32_t*>(info.audioData), info.audioBytes / sizeof(int32_t));
    // all_of is true for an empty range, so a frame without sound has to be ruled out first.
    return !samples.empty() && std::ranges::all_of(samples, [](int32_t _sample) { return _sample == 0; });
}

const char* Programme::FindDamage(IKXFrame& _frame, int _number) const {
    const MFrameInfo info = InfoOf(_frame);
    if (!IsPictureWhole(info, _number)) return "picture";
    if (!IsToneWhole(info, _number)) return "audio";

    const auto label = [](const MTimecode& _code) {
        return std::array{_code.hours, _code.minutes, _code.seconds, _code.frames};
    };
    if (label(info.time.timecode) != label(TimecodeOf(_number))) return "timecode";

    unsigned captionBytes = 0;
    BYTE* caption = nullptr;
    // When the call leaves these untouched, the zero count makes a missing caption count as
    // damage.
    _frame.BlobGet(MakeText(L"C608").get(), &captionBytes, &caption);
    // Above 30 frames a second a packet has room for the pair of field 1 only.
    if (captionBytes < 2 || !std::equal(caption, caption + 2, CaptionOf(_number).begin())) return "captions";

    BSTR text = nullptr;
    _frame.StrGet(MakeText(L"SCTE-104").get(), &text);
    const std::wstring cue = TakeText(text);
    // A cue on a frame that should have none is damage too.
    const bool cueIsRight = HasCue(_number) ? cue.find(EventIdOf(_number)) != std::wstring::npos : cue.empty();
    return cueIsRight ? nullptr : "cue";
}

// The bars slant, so that a line or a quadrant in the wrong place shows.
std::span<const BYTE> Programme::RowOf(int _number, int _line) const {
    // The picture moves by 16 bytes a frame and 4 a line, whole pairs, so a row still begins with
    // Cb. The remainder stays below one row, so the window fits into the doubled bars. At 1920 the
    // picture repeats after 240 frames, and only the stamp tells those apart.
    const size_t rowBytes = m_bars.size() / 2;
    return std::span(m_bars).subspan((size_t{16} * _number + size_t{4} * _line) % rowBytes, rowBytes);
}

int64_t Programme::FirstSampleOf(int _number) const {
    const int64_t perThousand = std::llround(1000 * m_framesPerSecond / m_video.rate);  // 1000 or 1001
    // Counting from frame 0 each time keeps rounding from adding up, and the product needs 64
    // bits.
    return int64_t{_number} * kAudio.sampleRate * perThousand / (1000 * m_framesPerSecond);
}

// From 10:00:00:00, and drop-frame at 29.97 and 59.94: the first labels of nine minutes in ten are left out.
MTimecode Programme::TimecodeOf(int _number) const {
    const bool dropFrame = m_framesPerSecond % 30 == 0 && m_video.rate < m_framesPerSecond;
    const int leftOut = dropFrame ? m_framesPerSecond / 15 : 0;
    const int perMinute = 60 * m_framesPerSecond - leftOut;
    const int perTenMinutes = 10 * perMinute + leftOut;
    // Only the first minute of each ten keeps all its labels. At 29.97, frame 1800 gives (1800 -
    // 2) / 1798 = 1 short minute, so its label is 1802, or 10:01:00:02. Frame 17982 gives 9, so
    // its label is 18000, or 10:10:00:00.
    const int shortMinutes = 9 * (_number / perTenMinutes) + std::max(_number % perTenMinutes - leftOut, 0) / perMinute;
    const int label = _number + leftOut * shortMinutes;
    const int seconds = label / m_framesPerSecond;
    return {(10 + seconds / 3600) % 24, seconds / 60 % 60, seconds % 60, label % m_framesPerSecond,
            dropFrame ? kTimecodeDropFrame : 0};
}

bool Programme::IsPictureWhole(const MFrameInfo& _info, int _number) const {
    if (_info.props.video.width != m_video.width || _info.props.video.height != m_video.height) return false;
    for (int line = 0; line < m_video.height; ++line) {
        const std::span<const BYTE> row = RowOf(_number, line);
        // RowOf knows nothing of the stamp, so its bytes are passed over.
        const int first = line == 0 ? kStampDigits : 0;
        const BYTE* received = _info.videoData + line * _info.props.video.nRowBytes;
        if (!std::equal(row.begin() + first, row.end(), received + first)) return false;
    }
    return true;
}

// Playout keeps a sample in hand, and at fractional rates the board cuts the frames in a rhythm of its own.
bool Programme::IsToneWhole(const MFrameInfo& _info, int _number) const {
    const std::span samples(reinterpret_cast<const int32_t*>(_info.audioData), _info.audioBytes / sizeof(int32_t));
    const int channels = _info.props.audio.channels;
    if (channels < 1 || std::abs(std::ssize(samples) / channels - FirstSampleOf(1)) > 1) return false;
    // One shift must fit the whole frame, so a sample lost or repeated midway fails under both.
    return std::ranges::any_of(std::array{-1, 0}, [&](int _shift) {
        for (int index = 0; index < std::ssize(samples); index += channels) {
            const int32_t sent = ToneAt(FirstSampleOf(_number) + _shift + index / channels);
            if (std::ranges::count(samples.subspan(index, channels), sent) != channels) return false;
        }
        return true;
    });
}
