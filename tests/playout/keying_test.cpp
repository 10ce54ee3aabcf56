/*
 * Checks the step from premultiplied to straight colours against the same arithmetic written out
 * plainly, and then the keying modes on the outputs of a simulated board. The arithmetic tests
 * work out the expected bytes one pixel at a time and compare whole buffers, while the length, the
 * buffer, the thread and its floating-point control vary. The playout tests make a Studio, then a
 * Player on its rig, show a filled frame and read one luma value back. The Studio comes first
 * because the player refers to its rig.
 */
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include "playout/player.h"
#include "playout/unpremultiply.h"

namespace kx::test {
namespace {

// White at half opacity, premultiplied.
constexpr std::array<uint8_t, 4> kHalfWhite = {128, 128, 128, 128};
// Luma in video range: white is 16 + 219 = 235, and half of it is 16 + 219 * 128 / 255, about 126.
constexpr int kWhiteLuma = 235;
constexpr int kHalfLuma = 126;

// The bytes go Cb, Y, Cr, Y, so the second is the first luma. An output without a picture gives
// -1, which matches no expected luma.
int LumaOn(Studio& _studio, int _output) {
    const ntv2sim::Picture picture = _studio.On(Sdi(_output)).picture;
    return picture ? picture.Bytes().at(1) : -1;
}

// Every colour with every alpha, and what the groups of four make of them.
struct EveryPixel {
    EveryPixel() {
        for (int alpha = 0; alpha < 256; ++alpha) {
            // The factor is 255 / alpha in steps of 1/256, as 65280 is 255 * 256: alpha 128 gives
            // 510, and colour 128 becomes 128 * 510 / 256 = 255. The limit of 32767 bites only at
            // alpha 1, since alpha 2 gives 32640.
            const long factor = alpha == 0 ? 0 : std::min(std::lrint(65280.0 / alpha), 32767L);
            for (int value = 0; value < 256; ++value) {
                // The three values differ in every pixel, so colours that change places show up.
                for (const int colour : {value, 255 - value, value ^ 0x55}) {
                    source.push_back(static_cast<uint8_t>(colour));
                    expected.push_back(static_cast<uint8_t>(std::min(colour * factor / 256, 255L)));
                }
                source.push_back(static_cast<uint8_t>(alpha));
                expected.push_back(static_cast<uint8_t>(alpha));
            }
        }
    }

    Bytes source;
    Bytes expected;
};

TEST(Unpremultiply, BothWidthsFollowTheFormulaForEveryColourAndAlpha) {
    EveryPixel every;
    Bytes narrow(every.source.size());
    Img_UnpremultiplyBGRA4(narrow.data(), every.source.data(), every.source.size() / 16);
    // This call overwrites the source, so it must come after the narrow one. It counts pixels of 4
    // bytes, the narrow one groups of 16.
    Img_UnpremultiplyBGRA(every.source.data(), every.source.data(), every.source.size() / 4);
    EXPECT_TRUE(narrow == every.expected);
    EXPECT_TRUE(every.source == every.expected);
}

// A host may have set another rounding mode on the thread that plays.
TEST(Unpremultiply, TheRoundingModeOfTheThreadChangesNoPixel) {
    // Built before the mode changes, because lrint in its constructor rounds as the thread's mode
    // says.
    const EveryPixel every;
    const unsigned int saved = _MM_GET_ROUNDING_MODE();
    for (const unsigned int mode : {_MM_ROUND_DOWN, _MM_ROUND_UP, _MM_ROUND_TOWARD_ZERO}) {
        _MM_SET_ROUNDING_MODE(mode);
        Bytes narrow(every.source.size());
        Bytes wide(every.source.size());
        Img_UnpremultiplyBGRA4(narrow.data(), every.source.data(), every.source.size() / 16);
        Img_UnpremultiplyBGRA(wide.data(), every.source.data(), every.source.size() / 4);
        _MM_SET_ROUNDING_MODE(saved);
        EXPECT_TRUE(narrow == every.expected) << "mode " << mode;
        EXPECT_TRUE(wide == every.expected) << "mode " << mode;
    }
}

// The arithmetic of a pixel in a whole group of four, and of one behind the last group.
uint8_t GroupedColour(int _colour, int _alpha) {
    const long factor = _alpha == 0 ? 0 : std::min(std::lrint(65280.0F / static_cast<float>(_alpha)), 32767L);
    return static_cast<uint8_t>(std::min(_colour * factor / 256, 255L));
}

// A transparent pixel keeps its colour here, while in a group it becomes 0. Others are rounded,
// not cut off: colour 100 at alpha 200 gives 128 here, but in a group the factor is 326 and 100 *
// 326 / 256 is cut to 127.
uint8_t LastColour(int _colour, int _alpha) {
    return static_cast<uint8_t>(_alpha == 0 ? _colour : std::min(std::lround(_colour * 256.0 / _alpha), 255L));
}

// Neighbours of other alphas, lengths that end inside a register, and both in place and into another buffer.
TEST(Unpremultiply, EachPixelOfAnyLengthComesOutAsItWouldAlone) {
    std::minstd_rand random;
    for (const size_t pixels : {size_t{1}, size_t{3}, size_t{4}, size_t{12}, size_t{15}, size_t{16}, size_t{20},
                                size_t{23}, size_t{28}, size_t{33}, size_t{1001}}) {
        Bytes source(pixels * kBgraPixelBytes);
        std::ranges::generate(source, [&] { return static_cast<uint8_t>(random()); });
        Bytes expected = source;
        for (size_t pixel = 0; pixel < pixels; ++pixel) {
            // Of 23 pixels, 0 to 19 are in groups and 20 to 22 stand alone; with 1 or 3 pixels
            // there is no group.
            const bool grouped = pixel < pixels / 4 * 4;
            uint8_t* colours = &expected[pixel * kBgraPixelBytes];
            for (int colour = 0; colour < 3; ++colour) {
                colours[colour] = (grouped ? GroupedColour : LastColour)(colours[colour], colours[3]);
            }
        }
        Bytes copy(source.size());
        Img_UnpremultiplyBGRA(copy.data(), source.data(), pixels);
        Img_UnpremultiplyBGRA(source.data(), source.data(), pixels);
        EXPECT_TRUE(copy == expected) << pixels << " pixels";
        EXPECT_TRUE(source == expected) << pixels << " pixels in place";
    }
}

TEST(Unpremultiply, PixelsBehindTheLastGroupAreRounded) {
    // Colour, alpha, the result in a group and behind it.
    for (const auto& [colour, alpha, grouped, last] :
         {std::array<uint8_t, 4>{100, 200, 127, 128}, {200, 250, 203, 205}, {50, 0, 0, 50}, {1, 1, 127, 255}}) {
        Bytes pixels;
        for (int pixel = 0; pixel < 15; ++pixel) pixels.insert(pixels.end(), {colour, colour, colour, alpha});
        // Only 14 of the 15 pixels are converted: 0 to 11 in three groups, 12 and 13 singly. Pixel
        // 14 must keep its colour, which shows that nothing is written behind the given length.
        Img_UnpremultiplyBGRA(pixels.data(), pixels.data(), 14);
        EXPECT_EQ(pixels[size_t{11} * 4], grouped);
        EXPECT_EQ(pixels[size_t{13} * 4], last);
        EXPECT_EQ(pixels[size_t{14} * 4], colour);
    }
}

// A thread may have unmasked the division by zero that a transparent pixel is, as the host's pool threads may. Nothing
// traps, and the thread gets back its control word and flags as they were.
TEST(Unpremultiply, TheHostsFloatingPointControlIsKeptAndNothingTraps) {
    const EveryPixel every;
    const unsigned int saved = _mm_getcsr();
    // Unmasks every exception but inexact, which ordinary rounding raises, and has the inexact
    // flag already set. A conversion that left its own rounding mode, masks or a further flag
    // behind would change this value.
    const unsigned int host = (saved & ~_MM_MASK_MASK) | _MM_MASK_INEXACT | _MM_ROUND_UP | _MM_EXCEPT_INEXACT;
    _mm_setcsr(host);
    Bytes narrow(every.source.size());
    Bytes wide(every.source.size());
    Img_UnpremultiplyBGRA4(narrow.data(), every.source.data(), every.source.size() / 16);
    const unsigned int afterGroups = _mm_getcsr();
    Img_UnpremultiplyBGRA(wide.data(), every.source.data(), every.source.size() / 4);
    const unsigned int afterAll = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(afterGroups, host);
    EXPECT_EQ(afterAll, host);
    EXPECT_TRUE(narrow == every.expected);
    EXPECT_TRUE(wide == every.expected);
}

// Leaves that control word on as many threads of the process's pool, held together so that each is a thread of its own.
// The callbacks may still be on their way out when this returns, so what they use outlives the test.
void LeaveOnPoolThreads(unsigned int _control, int _threads) {
    static struct {
        unsigned int control = 0;
        int threads = 0;
        std::atomic<int> arrived{0};
        // Resets itself after the one wait, ready for the next call. The release event stays set
        // instead, to let all the threads through, until the next call resets it.
        HANDLE allIn = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } poison;
    poison.control = _control;
    poison.threads = _threads;
    poison.arrived = 0;
    ResetEvent(poison.release);
    for (int thread = 0; thread < _threads; ++thread) {
        ASSERT_TRUE(TrySubmitThreadpoolCallback(
            [](PTP_CALLBACK_INSTANCE, void*) {
                _mm_setcsr(poison.control);
                if (++poison.arrived == poison.threads) SetEvent(poison.allIn);
                WaitForSingleObject(poison.release, INFINITE);
            },
            nullptr, nullptr));
    }
    // A check that does not return, so that release is set even when the wait runs out and the
    // threads that did arrive are not held for ever.
    EXPECT_EQ(WaitForSingleObject(poison.allIn, 10'000), WAIT_OBJECT_0);
    SetEvent(poison.release);
}

// The pool's threads carry what their last callback left, here an unmasked division by zero.
TEST(Unpremultiply, SharesOnOtherThreadsKeepToTheirOwnFloatingPointControl) {
    constexpr int kPoolThreads = 8;
    LeaveOnPoolThreads(_MM_MASK_MASK & ~(_MM_MASK_DIV_ZERO | _MM_MASK_INVALID), kPoolThreads);
    const EveryPixel every;
    Bytes picture;
    for (int copy = 0; copy < 4; ++copy) picture.insert(picture.end(), every.source.begin(), every.source.end());
    Img_UnpremultiplyBGRA(picture.data(), picture.data(), picture.size() / 4);
    LeaveOnPoolThreads(_MM_MASK_MASK, kPoolThreads);
    for (size_t at = 0; at < picture.size(); at += every.expected.size()) {
        EXPECT_TRUE(std::equal(every.expected.begin(), every.expected.end(), picture.begin() + at)) << at;
    }
}

// A picture of many shares, some done by other threads, with a last share that ends in single pixels.
TEST(Unpremultiply, ALargePictureComesOutAsItsPixelsWouldAlone) {
    // 1920 * 1080 is a multiple of 4, so exactly the last three pixels fall behind the last group.
    constexpr size_t kPixels = size_t{1920} * 1080 + 3;
    Bytes source(kPixels * kBgraPixelBytes);
    std::ranges::generate(source, [random = std::minstd_rand()]() mutable { return static_cast<uint8_t>(random()); });
    Bytes expected = source;
    for (size_t pixel = 0; pixel < kPixels; ++pixel) {
        uint8_t* colours = &expected[pixel * kBgraPixelBytes];
        for (int colour = 0; colour < 3; ++colour) {
            colours[colour] = (pixel < kPixels / 4 * 4 ? GroupedColour : LastColour)(colours[colour], colours[3]);
        }
    }
    Bytes copy(source.size());
    Img_UnpremultiplyBGRA(copy.data(), source.data(), kPixels);
    EXPECT_TRUE(copy == expected);
    Img_UnpremultiplyBGRA(source.data(), source.data(), kPixels);
    EXPECT_TRUE(source == expected);
}

TEST(PlayoutKeying, EachModePutsFillAndKeyWhereItSays) {
    Studio studio;
    const Player player(studio.rig, 2);
    const Frame grey = studio.Filled(eMVF_PAL, kHalfWhite);
    const Frame black = studio.Filled(eMVF_PAL, {0, 0, 0, 255});

    player.Show(grey);
    EXPECT_NEAR(LumaOn(studio, 3), kHalfLuma, 1);
    // Fill divides the alpha out, 128 becoming 255, so the output turns white. The host's own
    // frame must keep its 128, so the division may not happen in it.
    player.Set(L"keying", L"fill");
    player.Show(grey);
    EXPECT_EQ(LumaOn(studio, 3), kWhiteLuma);
    EXPECT_EQ(PixelsOf(grey)[0], kHalfWhite[0]);

    // The key is the alpha sent as luma, so opaque black comes out white. The capitals show that
    // the case of the name does not matter.
    player.Set(L"keying", L"KEY");
    player.Show(black);
    EXPECT_EQ(LumaOn(studio, 3), kWhiteLuma);

    // The fill stays on the player's own output and the key goes to device 5, which is SDI 6, as
    // devices count from 0. Switching the mode off gives that device back without a further frame.
    player.Set(L"keying", L"external-key5");
    player.Show(grey);
    EXPECT_EQ(LumaOn(studio, 3), kWhiteLuma);
    EXPECT_NEAR(LumaOn(studio, 6), kHalfLuma, 1);
    EXPECT_TRUE(player.IsBusy(5));
    player.Set(L"keying", L"disable");
    EXPECT_FALSE(player.IsBusy(5));
}

TEST(PlayoutKeying, InternalKeyLaysThePictureOverTheInput) {
    Studio studio;
    const ntv2sim::Picture white = ntv2sim::Picture::Filled(NTV2_FORMAT_625_5000, false, {128, 235, 128, 235});
    studio.rig.Generate(Sdi(1), {.format = NTV2_FORMAT_625_5000,
                                 .edit = [=](uint32_t, ntv2sim::Frame& _frame) { _frame.picture = white; }});
    const Player player(studio.rig, 4, {{L"keying", L"internal-in0"}});
    player.Show(studio.Filled(eMVF_PAL, {0, 0, 0, 128}));
    // Black at alpha 128 lets 127 / 255 of the white input through: 235 * 127 / 255 + 16 * 128 /
    // 255 is about 125, within the tolerance.
    EXPECT_NEAR(LumaOn(studio, 5), kHalfLuma, 2);
    EXPECT_EQ(studio.rig.State().reference, NTV2_REFERENCE_INPUT1);
}

TEST(PlayoutKeying, SavedModeOrOneSetBeforeTheSelectionIsTheOneThatStarts) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "set before the selection");
        Studio studio;
        if (saved) studio.registry.Set(L"Software\\Quintara\\Kestrix\\KXRenderer\\AJA2", L"keying", L"fill");
        const Player player(studio.rig, 2);
        // The player has selected device 2 already, so this case moves to device 0, sets the mode
        // there and returns; the mode must come along.
        if (!saved) {
            ASSERT_EQ(player->DeviceSet(0, 0, nullptr), S_OK);
            player.Set(L"keying", L"fill");
            ASSERT_EQ(player->DeviceSet(0, 2, nullptr), S_OK);
        }
        player.Show(studio.Filled(eMVF_PAL, kHalfWhite));
        EXPECT_EQ(LumaOn(studio, 3), kWhiteLuma);
    }
}

TEST(PlayoutKeying, FrameStillPlaysWhenItCannotBeCopied) {
    Studio studio;
    const Player player(studio.rig, 0, {{L"keying", L"fill"}});
    // With the copy refused, the frame goes out still premultiplied, with a luma near 126 where a
    // converted one gives 235.
    studio.runtime.FailOnce(RuntimeCall::Clone);
    player.Show(studio.Filled(eMVF_PAL, kHalfWhite));
    EXPECT_NEAR(LumaOn(studio, 1), kHalfLuma, 1);
}

}  // namespace
}  // namespace kx::test
