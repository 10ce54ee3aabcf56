/*
 * Covers the lists of formats an object offers and the formats it stores for input, adjustment and
 * output, from which a result is computed. The fixture's helpers set a format, read back what was
 * stored and count the lists; the tests compare these with what was given and with the journal of
 * device starts. An input format is put to the device and may restart it, while an output format
 * shapes the result without a restart. Zero fields stand for what the host left open: some are
 * filled from the stored format, others only in the result.
 */
#include <new>
#include <tuple>

#include "framework/test_capture.h"
#include "support/open_log.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

// Only these four fields count when audio formats are compared.
auto Fields(const AudProps& _audio) {
    return std::tuple(_audio.channels, _audio.sampleRate, _audio.bitsPerSample, _audio.channelMask);
}

class Formats : public CaptureFixture {
protected:
    HRESULT SetVideo(int _type, const VidProps& _format) { return object->FormatVideoSet(_type, &_format); }
    HRESULT SetAudio(int _type, const AudProps& _format) { return object->FormatAudioSet(_type, &_format); }

    VidProps StoredVideo(int _type) {
        VidProps format{};
        // S_FALSE passes too, since it is the answer for a format that was not set.
        EXPECT_TRUE(SUCCEEDED(object->FormatVideoGet(_type, &format, nullptr, nullptr)));
        return format;
    }

    auto StoredAudio(int _type) {
        AudProps format{};
        EXPECT_TRUE(SUCCEEDED(object->FormatAudioGet(_type, &format, nullptr, nullptr)));
        return Fields(format);
    }

    std::pair<int, int> Counts(int _type) {
        std::pair counts(-1, -1);
        EXPECT_EQ(object->FormatVideoGetCount(_type, &counts.first), S_OK);
        EXPECT_EQ(object->FormatAudioGetCount(_type, &counts.second), S_OK);
        return counts;
    }

    std::wstring VideoEntry(int _index) {
        CComBSTR text;
        EXPECT_EQ(object->FormatVideoGetByIndex(eMFT_Input, _index, nullptr, text.Put()), S_OK);
        return text.Str();
    }
};

TEST_F(Formats, BadTypesAreRefused) {
    for (const int type : {-1, 4, INT_MAX}) {
        EXPECT_EQ(object->FormatVideoGetCount(type, nullptr), E_INVALIDARG);
        EXPECT_EQ(object->FormatVideoGetByIndex(type, 0, nullptr, nullptr), E_INVALIDARG);
        EXPECT_EQ(object->FormatVideoGet(type, nullptr, nullptr, nullptr), E_INVALIDARG);
        EXPECT_EQ(object->FormatAudioGetCount(type, nullptr), E_INVALIDARG);
        EXPECT_EQ(object->FormatAudioGetByIndex(type, 0, nullptr, nullptr), E_INVALIDARG);
    }
    // Type 3 is the result, which can be read but not set. Type 2 is the adjustment, which exists
    // for video only, so audio refuses it on reading as well.
    for (const int type : {-1, 3, 4}) EXPECT_EQ(SetVideo(type, Video(eMVF_PAL)), E_INVALIDARG);
    for (const int type : {-1, 2, 3, 4}) EXPECT_EQ(SetAudio(type, {2, 48000, 16, 0}), E_INVALIDARG);
    for (const int type : {-1, 2, 4}) EXPECT_EQ(object->FormatAudioGet(type, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(Formats, ListsHoldTheStandardFormatsInOrder) {
    const OpenLog log;
    CreateWithNoCurrentDevice();
    EXPECT_EQ(VideoEntry(0), L"<Auto/Not Specified>");
    EXPECT_EQ(VideoEntry(14), L"HD1080-50i HDYC 1920x1080@25.00iT 16:9");
    EXPECT_EQ(VideoEntry(94), L"<None>");

    // Between the empty first entry and the last one, with -1 channels, lie 216 formats: 9 channel
    // choices for each of 8 rates, and these 72 for each of 3 depths. So index 10 begins the
    // second rate, 73 the second depth, and 216 ends the third.
    const std::pair<int, AudProps> entries[] = {
        {0, {0, 0, 0, 0}},        {1, {2, 96000, 16, 0}},  {9, {1, 96000, 16, 0}}, {10, {2, 48000, 16, 0}},
        {73, {2, 96000, -32, 0}}, {216, {1, 8000, 32, 0}}, {217, {-1, 0, 0, 0}},
    };
    for (const auto& [index, expected] : entries) {
        AudProps format{};
        EXPECT_EQ(object->FormatAudioGetByIndex(eMFT_Input, index, &format, nullptr), S_OK);
        EXPECT_EQ(Fields(format), Fields(expected)) << index;
    }
    EXPECT_EQ(Counts(eMFT_Input), std::pair(95, 218));

    VidProps untouched = Video(eMVF_PAL);
    // An index outside the list, such as 95 in a list of 95 or -1, gets S_FALSE and not an error
    // code. It leaves the caller's format alone and writes one log line.
    EXPECT_EQ(object->FormatVideoGetByIndex(eMFT_Input, 95, &untouched, nullptr), S_FALSE);
    EXPECT_EQ(object->FormatAudioGetByIndex(eMFT_Input, -1, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(untouched.videoFormat, eMVF_PAL);
    EXPECT_EQ(log.Count("Index is incorrect (is device closed?)"), 2u);
}

TEST_F(Formats, DeviceFiltersTheInputListsAndOnlyTheAudioListFollowsASwitch) {
    a->takesVideo = [](const VidProps& _video) { return _video.height == 576; };
    a->takesAudio = [](const AudProps& _audio) { return _audio.sampleRate == 48000; };
    // 27 is 9 channel choices times 3 depths at 48000. The first and last entries have a rate of 0
    // and are filtered out too.
    EXPECT_EQ(Counts(eMFT_Input), std::pair(2, 27));
    EXPECT_EQ(Counts(eMFT_Output), std::pair(95, 218));
    ASSERT_EQ(object->DeviceSet(eMDT_Video, 1, nullptr), S_OK);
    // The video list still holds what A took, though B is now current. The audio list follows B,
    // which takes all 218.
    EXPECT_EQ(Counts(eMFT_Input), std::pair(2, 218));
}

TEST_F(Formats, DeviceMayListItsOwnFormats) {
    a->ownVideoList = {Video(eMVF_NTSC)};
    EXPECT_EQ(Counts(eMFT_Input).first, 1);
    EXPECT_TRUE(VideoEntry(0).starts_with(L"NTSC "));
}

TEST_F(Formats, InputFormatIsCompletedAndRestartsTheDeviceOnlyWhenItChanges) {
    int index = -1;
    EXPECT_EQ(object->FormatVideoGet(eMFT_Input, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(SetVideo(eMFT_Input, Video(eMVF_HD720_50p)), S_OK);
    EXPECT_EQ(TakeJournal(), (Journal{L"A start"})) << "in place, without a close that gives the board back";
    const VidProps started = a->GetFormat().video;
    EXPECT_EQ(std::tuple(started.width, started.height, started.fourCC, started.rate),
              std::tuple(1280, 720, kFourCC_HDYC, 50.0));
    EXPECT_EQ(object->FormatVideoGet(eMFT_Input, nullptr, &index, nullptr), S_OK);
    EXPECT_EQ(index, eMVF_HD720_50p);

    // A change of aspect mode alone is stored but counts as no change for the device, so it gives
    // S_FALSE and no start.
    VidProps same = Video(eMVF_HD720_50p);
    same.aspectMode = 2;
    EXPECT_EQ(SetVideo(eMFT_Input, same), S_FALSE);
    EXPECT_EQ(StoredVideo(eMFT_Input).aspectMode, 2u);
    EXPECT_EQ(SetVideo(eMFT_Output, Video(eMVF_PAL)), S_OK);
    EXPECT_EQ(object->FormatVideoSet(eMFT_Input, nullptr), S_OK);
    EXPECT_EQ(object->FormatVideoGet(eMFT_Input, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(TakeJournal(), Journal{});

    EXPECT_EQ(SetAudio(eMFT_Input, {8, 48000, 32, 0}), S_OK);
    EXPECT_EQ(a->GetFormat().audio.channels, 8);
    ASSERT_EQ(object->DeviceClose(), S_OK);
    EXPECT_EQ(SetVideo(eMFT_Input, Video(eMVF_PAL)), S_OK);
    EXPECT_EQ(TakeJournal(), (Journal{L"A start", L"A close"})) << "a closed device stays closed";
}

TEST_F(Formats, InputThatTheDeviceCannotTakeLeavesTheStoredOne) {
    const OpenLog log;
    ASSERT_EQ(SetVideo(eMFT_Input, Video(eMVF_PAL)), S_OK);
    ASSERT_EQ(SetAudio(eMFT_Input, {2, 48000, 32, 0}), S_OK);
    journal.clear();

    a->takesVideo = [](const VidProps& _video) { return _video.videoFormat != eMVF_NTSC; };
    a->takesAudio = [](const AudProps& _audio) { return _audio.channels != 2 || _audio.bitsPerSample != 16; };
    EXPECT_EQ(SetVideo(eMFT_Input, Video(eMVF_NTSC)), kFormatNotAccepted);
    EXPECT_EQ(SetAudio(eMFT_Input, {2, 48000, 16, 0}), S_FALSE);
    // The zeros are filled from the stored {2, 48000, 32}, giving {2, 48000, 16}, which the device
    // refuses.
    EXPECT_EQ(SetAudio(eMFT_Input, {0, 0, 16, 0}), kFormatNotAccepted) << "refused once it is completed";
    EXPECT_EQ(journal, Journal{});

    a->onStart = [] { return E_FAIL; };
    EXPECT_EQ(SetVideo(eMFT_Input, Video(eMVF_HD720_50p)), kFormatNotAccepted);
    a->onStart = []() -> HRESULT { throw std::bad_alloc(); };
    // A set starts only a device that is open, so it is opened again after the failed start for
    // the throwing onStart to be reached.
    a->Capture_Open(nullptr);
    EXPECT_EQ(SetAudio(eMFT_Input, {8, 48000, 32, 0}), E_OUTOFMEMORY);

    EXPECT_EQ(StoredVideo(eMFT_Input).videoFormat, eMVF_PAL);
    EXPECT_EQ(StoredAudio(eMFT_Input), Fields({2, 48000, 32, 0}));
    EXPECT_EQ(log.Lines("Video format is not supported").size(), 2U) << log.Text();
}

TEST_F(Formats, OnlyTheInputMayHaveALayoutThatCannotBeConvertedTo) {
    const SimRuntime runtime;
    const uint32_t unknown = MakeFourCC("ABCD");
    EXPECT_EQ(SetVideo(eMFT_Input, Video(eMVF_PAL, unknown)), S_OK);
    EXPECT_EQ(SetVideo(eMFT_Adjust, Video(eMVF_PAL, unknown)), kFormatNotAccepted);
    EXPECT_EQ(SetVideo(eMFT_Output, Video(eMVF_PAL, kFourCC_NV12)), kFormatNotAccepted);
    runtime.SetGlobal(L"gpu_pipeline", L"1");
    EXPECT_EQ(SetVideo(eMFT_Output, Video(eMVF_PAL, kFourCC_NV12)), S_OK);
    EXPECT_EQ(Counts(eMFT_Output).first, 96);
    EXPECT_EQ(Counts(eMFT_Adjust).first, 95);
}

TEST_F(Formats, OutputWithoutALayoutKeepsTheStoredOneInTheColoursOfItsSize) {
    ASSERT_EQ(Set(L"format.set_default_pixelformat", L"false"), S_OK);
    VidProps bySize = Video(eMVF_HD1080_50i);
    bySize.width = 720;
    bySize.height = 486;
    VidProps topDown = Video(eMVF_PAL, kFourCC_RGB32);
    topDown.height = 576;
    // With the default layout off, NTSC stores none. UYVY is then kept, but becomes HDYC at height
    // 720 and goes back to UYVY at 486, although bySize is still marked as HD1080: the size
    // decides. RGB32 is stored top down, with a negative height, and the next format without a
    // layout inherits both.
    const struct {
        VidProps given;
        uint32_t fourCC;
        int height;
    } steps[] = {
        {Video(eMVF_NTSC), 0, 486},
        {Video(eMVF_PAL, kFourCC_UYVY), kFourCC_UYVY, 576},
        {Video(eMVF_HD720_50p), kFourCC_HDYC, 720},
        {bySize, kFourCC_UYVY, 486},
        {topDown, kFourCC_RGB32, -576},
        {Video(eMVF_HD720_50p), kFourCC_RGB32, -720},
    };
    for (const auto& [given, fourCC, height] : steps) {
        EXPECT_EQ(SetVideo(eMFT_Output, given), S_OK);
        EXPECT_EQ(std::pair(StoredVideo(eMFT_Output).fourCC, StoredVideo(eMFT_Output).height),
                  std::pair(fourCC, height));
    }
}

TEST_F(Formats, PartialAudioFormatIsCompletedFromTheStoredOne) {
    // Each step starts from what the one before stored. Zeros take the stored value, so 44100
    // alone gives {2, 44100, 16, 3}. A new mask alone changes nothing, and a new channel count
    // drops the mask, as 2 to 4 does. -1 channels are taken as they stand, with the rate left at
    // 0, and an all-zero format clears the setting.
    const struct {
        AudProps given;
        HRESULT result;
        AudProps stored;
    } steps[] = {
        {{2, 48000, 16, 3}, S_OK, {2, 48000, 16, 3}},
        {{0, 44100, 0, 0}, S_OK, {2, 44100, 16, 3}},
        {{2, 44100, 16, 12}, S_FALSE, {2, 44100, 16, 3}},
        {{4, 0, 0, 0}, S_OK, {4, 44100, 16, 0}},
        {{-1, 0, 32, 0}, S_OK, {-1, 0, 32, 0}},
        {{}, S_OK, {}},
        {{}, S_FALSE, {}},
    };
    for (const auto& [given, result, stored] : steps) {
        EXPECT_EQ(SetAudio(eMFT_Output, given), result);
        EXPECT_EQ(StoredAudio(eMFT_Output), Fields(stored));
        EXPECT_EQ(object->FormatAudioGet(eMFT_Output, nullptr, nullptr, nullptr),
                  stored.channels != 0 ? S_OK : S_FALSE);
    }
}

TEST_F(Formats, ResultIsTheAdjustedInputUnderWhatTheOutputGives) {
    ASSERT_EQ(SetVideo(eMFT_Input, Video(eMVF_HD1080_50i)), S_OK);
    ASSERT_EQ(SetAudio(eMFT_Input, {8, 48000, 32, 0}), S_OK);
    ASSERT_EQ(SetAudio(eMFT_Output, {2, 0, 0, 3}), S_OK);
    // Channels and mask come from the output, rate and depth from the input, because the output
    // left those two at 0.
    EXPECT_EQ(StoredAudio(eMFT_Result), Fields({2, 48000, 32, 3}));
    EXPECT_EQ(StoredVideo(eMFT_Result).videoFormat, eMVF_HD1080_50i);

    VidProps adjustment{};
    adjustment.eInterlace = eMI_OneField;
    ASSERT_EQ(SetVideo(eMFT_Adjust, adjustment), S_OK);
    EXPECT_EQ(StoredVideo(eMFT_Result).videoFormat, eMVF_HD1080_25p);

    ASSERT_EQ(SetVideo(eMFT_Output, Video(eMVF_Custom, kFourCC_v210)), S_OK);
    const VidProps result = StoredVideo(eMFT_Result);
    // v210 packs 48 pixels into 128 bytes, so a row takes 1920 / 48 * 128 = 5120. The width comes
    // from the input, as the output names only the layout.
    EXPECT_EQ(std::tuple(result.fourCC, result.width, result.nRowBytes), std::tuple(kFourCC_v210, 1920, 5120));
    EXPECT_EQ(StoredVideo(eMFT_Output).width, 0) << "what the host left open stays open";
}

}  // namespace
}  // namespace kx::test
