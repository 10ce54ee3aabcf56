/*
 * Holds the compile-time table of video formats and the two functions that read it. A format's
 * number is also the position of its row, and a static_assert proves this during the build, so a
 * lookup is one mask and one index instead of a search. VideoFormat_GetRow serves callers that
 * have a format, and VideoFormat_Table serves those that must look through the rows to find one.
 * The table is constexpr and nothing writes to it, so threads can read it without a lock, and the
 * references and spans handed out stay valid as long as the module is loaded.
 */
#include "media/video_format.h"

namespace kx {
namespace {

// Fills the first two fields of a row, format and enumName, from one spelling, so the name cannot
// drift from the enumerator. The # operator turns the argument into a narrow literal, and the
// empty wide literal before it makes the joined text wide: KX_NAMED(eMVF_PAL) becomes eMVF_PAL,
// L"eMVF_PAL". Those two fields must therefore stay first and in this order in VideoFormatRow. In
// the rows that follow, rates are fractions, so that 30000/1001 stays exact where 29.97 would not.
// The two rows without a rate have 0/1, which makes Rate() give 0 and not divide by zero.
#define KX_NAMED(format) format, L"" #format

// clang-format off
constexpr VideoFormatRow kRows[] = {
    {KX_NAMED(eMVF_Custom), L"Custom", 0, 1, eMI_Auto, 0, 0, 0, 0, kSizeNone, 0},
    {KX_NAMED(eMVF_NTSC), L"NTSC", 30000, 1001, eMI_BottomFirst, 720, 486, 4, 3, kSizeSD, 39},
    {KX_NAMED(eMVF_NTSC_2398p), L"NTSC-23p", 24000, 1001, eMI_Progressive, 720, 486, 4, 3, kSizeSD, 39},
    {KX_NAMED(eMVF_NTSC_16x9), L"NTSC-16x9", 30000, 1001, eMI_BottomFirst, 720, 486, 16, 9, kSizeSD, 39},
    {KX_NAMED(eMVF_PAL), L"PAL", 25, 1, eMI_TopFirst, 720, 576, 4, 3, kSizeSD, 49},
    {KX_NAMED(eMVF_PAL_16x9), L"PAL-16x9", 25, 1, eMI_TopFirst, 720, 576, 16, 9, kSizeSD, 49},
    {KX_NAMED(eMVF_HD720_50p), L"HD720-50p", 50, 1, eMI_Progressive, 1280, 720, 16, 9, kSizeHD, 30},
    {KX_NAMED(eMVF_HD720_5994p), L"HD720-59p", 60000, 1001, eMI_Progressive, 1280, 720, 16, 9, kSizeHD, 30},
    {KX_NAMED(eMVF_HD720_60p), L"HD720-60p", 60, 1, eMI_Progressive, 1280, 720, 16, 9, kSizeHD, 30},
    {KX_NAMED(eMVF_HD1080_2398p), L"HD1080-23p", 24000, 1001, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_24p), L"HD1080-24p", 24, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_25p), L"HD1080-25p", 25, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_2997p), L"HD1080-29p", 30000, 1001, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_30p), L"HD1080-30p", 30, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_50i), L"HD1080-50i", 25, 1, eMI_TopFirst, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_5994i), L"HD1080-59i", 30000, 1001, eMI_TopFirst, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_60i), L"HD1080-60i", 30, 1, eMI_TopFirst, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_50p), L"HD1080-50p", 50, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_5994p), L"HD1080-59p", 60000, 1001, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_60p), L"HD1080-60p", 60, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_9590p), L"HD1080-95p", 96000, 1001, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_96p), L"HD1080-96p", 96, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_100p), L"HD1080-100p", 100, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_11988p), L"HD1080-119p", 120000, 1001, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_HD1080_120p), L"HD1080-120p", 120, 1, eMI_Progressive, 1920, 1080, 16, 9, kSizeHD, 45},
    {KX_NAMED(eMVF_2K_DCI_2398p), L"2K-DCI-23p", 24000, 1001, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_24p), L"2K-DCI-24p", 24, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_25p), L"2K-DCI-25p", 25, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_2997p), L"2K-DCI-29p", 30000, 1001, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_30p), L"2K-DCI-30p", 30, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_4795p), L"2K-DCI-47p", 48000, 1001, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_48p), L"2K-DCI-48p", 48, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_50p), L"2K-DCI-50p", 50, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_5994p), L"2K-DCI-59p", 60000, 1001, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_60p), L"2K-DCI-60p", 60, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_9590p), L"2K-DCI-95p", 96000, 1001, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_96p), L"2K-DCI-96p", 96, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_100p), L"2K-DCI-100p", 100, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_11988p), L"2K-DCI-119p", 120000, 1001, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_DCI_120p), L"2K-DCI-120p", 120, 1, eMI_Progressive, 2048, 1080, 256, 135, kSize2K, 0},
    {KX_NAMED(eMVF_2K_2398p), L"2K-23p", 24000, 1001, eMI_Progressive, 2048, 1556, 239, 100, kSize2K, 0},
    {KX_NAMED(eMVF_2K_24p), L"2K-24p", 24, 1, eMI_Progressive, 2048, 1556, 239, 100, kSize2K, 0},
    {KX_NAMED(eMVF_2K_25p), L"2K-25p", 25, 1, eMI_Progressive, 2048, 1556, 239, 100, kSize2K, 0},
    {KX_NAMED(eMVF_4K_UHD_50i), L"4K-UHD-50i", 25, 1, eMI_TopFirst, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_5994i), L"4K-UHD-59i", 30000, 1001, eMI_TopFirst, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_60i), L"4K-UHD-60i", 30, 1, eMI_TopFirst, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_2398p), L"4K-UHD-23p", 24000, 1001, eMI_Progressive, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_24p), L"4K-UHD-24p", 24, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_25p), L"4K-UHD-25p", 25, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_2997p), L"4K-UHD-29p", 30000, 1001, eMI_Progressive, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_30p), L"4K-UHD-30p", 30, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_2398p), L"4K-DCI-23p", 24000, 1001, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_24p), L"4K-DCI-24p", 24, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_25p), L"4K-DCI-25p", 25, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_2997p), L"4K-DCI-29p", 30000, 1001, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_30p), L"4K-DCI-30p", 30, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_4795p), L"4K-DCI-47p", 48000, 1001, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_DCI_48p), L"4K-DCI-48p", 48, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4K, 0},
    {KX_NAMED(eMVF_4K_UHD_50p), L"4K-UHD-50p", 50, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_5994p), L"4K-UHD-59p", 60000, 1001, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_60p), L"4K-UHD-60p", 60, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_9590p), L"4K-UHD-95p", 96000, 1001, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_96p), L"4K-UHD-96p", 96, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_100p), L"4K-UHD-100p", 100, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_11988p), L"4K-UHD-119p", 120000, 1001, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_UHD_120p), L"4K-UHD-120p", 120, 1, eMI_Progressive, 3840, 2160, 16, 9, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_50p), L"4K-DCI-50p", 50, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_5994p), L"4K-DCI-59p", 60000, 1001, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_60p), L"4K-DCI-60p", 60, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_9590p), L"4K-DCI-95p", 96000, 1001, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_96p), L"4K-DCI-96p", 96, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_100p), L"4K-DCI-100p", 100, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_11988p), L"4K-DCI-119p", 120000, 1001, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_4K_DCI_120p), L"4K-DCI-120p", 120, 1, eMI_Progressive, 4096, 2160, 256, 135, kSize4KHighRate, 0},
    {KX_NAMED(eMVF_8K_UHD_2398p), L"8K-UHD-2398p", 24000, 1001, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_24p), L"8K-UHD-24p", 24, 1, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_25p), L"8K-UHD-25p", 25, 1, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_2997p), L"8K-UHD-2997p", 30000, 1001, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_30p), L"8K-UHD-30p", 30, 1, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_4795p), L"8K-UHD-4795p", 48000, 1001, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_48p), L"8K-UHD-48p", 48, 1, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_50p), L"8K-UHD-50p", 50, 1, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_5994p), L"8K-UHD-5994p", 60000, 1001, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_UHD_60p), L"8K-UHD-60p", 60, 1, eMI_Progressive, 7680, 4320, 16, 9, kSize8KUhd, 0},
    {KX_NAMED(eMVF_8K_DCI_2398p), L"8K-DCI-2398p", 24000, 1001, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_24p), L"8K-DCI-24p", 24, 1, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_25p), L"8K-DCI-25p", 25, 1, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_2997p), L"8K-DCI-2997p", 30000, 1001, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_30p), L"8K-DCI-30p", 30, 1, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_4795p), L"8K-DCI-4795p", 48000, 1001, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_48p), L"8K-DCI-48p", 48, 1, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_50p), L"8K-DCI-50p", 50, 1, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_5994p), L"8K-DCI-5994p", 60000, 1001, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_8K_DCI_60p), L"8K-DCI-60p", 60, 1, eMI_Progressive, 8192, 4320, 256, 135, kSize8KDci, 0},
    {KX_NAMED(eMVF_Disabled), L"Disabled", 0, 1, eMI_Auto, 0, 0, 0, 0, kSizeNone, 0},
};
// clang-format on

#undef KX_NAMED

// Compares each row's format with the row's position, from eMVF_Custom at 0 to eMVF_Disabled in
// the last row. A row that is inserted, left out or swapped shifts at least one position and gives
// false. Were the table shorter than the enumeration, the loop would read past its end, which a
// constant expression may not do, so that also stops the build. A new format therefore needs its
// row at exactly the place that its enumerator's value names.
constexpr bool IsIndexedByFormat() {
    // The bound is inclusive because eMVF_Disabled has a row of its own. It also ends the check:
    // an enumerator with a higher value would go unchecked until this bound is moved.
    for (int index = 0; index <= eMVF_Disabled; ++index) {
        if (kRows[index].format != index) return false;
    }
    return true;
}
// Evaluated by the compiler, so the check costs nothing at run time. VideoFormat_GetRow relies on
// it and does not compare the format of the row it returns.
static_assert(IsIndexedByFormat());

}  // namespace

// The span covers the whole table, including the rows of eMVF_Custom and eMVF_Disabled, whose rate
// and size are 0, so a search by properties has to allow for them. An element's index in the span
// is its format's number. Interlaced rows count frames, not fields: eMVF_HD1080_50i has the rate
// 25/1. Where blankingLines is not 0, adding it to the height gives the full line count, as in 486
// + 39 = 525 for NTSC and 1080 + 45 = 1125 for HD1080.
std::span<const VideoFormatRow> VideoFormat_Table() noexcept {
    return kRows;
}

// Works for any 32-bit value and always refers to a row in static storage, so callers need no null
// check and may keep the reference. Falling back to eMVF_Custom means that an unknown format reads
// as rate 0 and size 0; VidProps_Normalize uses that rate of 0 to recognise a format it cannot
// complete. eMVF_Disabled is not a fallback case, as it selects its own row.
const VideoFormatRow& VideoFormat_GetRow(uint32_t _format) noexcept {
    // Bits above the low byte do not affect the choice: 0x104 is masked to 4 and selects eMVF_PAL,
    // just as 4 does. The value is unsigned, so only the upper bound has to be tested.
    const uint32_t index = _format & kFormatRowMask;
    // The limit comes from the array itself and follows the table as it grows. With 95 rows, 94
    // selects eMVF_Disabled, while 95 to 255 select row 0, which the static_assert guarantees to
    // be eMVF_Custom. The one-byte index limits the table to 256 rows.
    return kRows[index < std::size(kRows) ? index : 0];
}

}  // namespace kx
