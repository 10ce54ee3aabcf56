/*
 * Finds the board's video format for a text, which is either a name from a fixed table or the
 * format's own number in decimal. The table is searched first, row by row, and only a text that no
 * row lists is tried as a number. Whatever fits neither way gives NTV2_FORMAT_UNKNOWN, so a caller
 * has one value to check and gets no error otherwise. Nothing here is changed after start-up, and
 * no call depends on an earlier one.
 */
#include <algorithm>
#include <charconv>

#include "aja/ip_settings.h"

namespace kx {
namespace {

// One format with all the names that stand for it. The first row that lists a name wins, so a name
// added to a second row would have no effect there. Names are compared as they are, case included.
// The digits at the end do not count the same thing throughout: "1080i5994" gives fields,
// "525i2997" frames. A short name picks one rate and form, which need not be that of the similar
// longer name: "1080p" is the level B format at 59.94, but "1080p5994" is level A.
struct FormatNames {
    NTV2VideoFormat format;
    std::string_view names;  // separated by blanks
};

// Where a size has both forms, a name means the four quadrants.
constexpr FormatNames kFormatNames[] = {
    {NTV2_FORMAT_1080i_5000, "1080i50"},
    {NTV2_FORMAT_1080i_5994, "1080i5994 hd 1080i"},
    {NTV2_FORMAT_1080i_6000, "1080i60"},
    {NTV2_FORMAT_720p_5994, "720p5994 720p"},
    {NTV2_FORMAT_720p_6000, "720p60"},
    {NTV2_FORMAT_1080psf_2398, "1080sf2398"},
    {NTV2_FORMAT_1080psf_2400, "1080sf24"},
    {NTV2_FORMAT_1080p_2997, "1080p2997"},
    {NTV2_FORMAT_1080p_3000, "1080p30"},
    {NTV2_FORMAT_1080p_2500, "1080p25"},
    {NTV2_FORMAT_1080p_2398, "1080p2398"},
    {NTV2_FORMAT_1080p_2400, "1080p24"},
    {NTV2_FORMAT_1080p_2K_2398, "2kp2398"},
    {NTV2_FORMAT_1080p_2K_2400, "2kp24"},
    {NTV2_FORMAT_1080psf_2K_2398, "2ksf2398"},
    {NTV2_FORMAT_1080psf_2K_2400, "2ksf24"},
    {NTV2_FORMAT_720p_5000, "720p50"},
    {NTV2_FORMAT_1080p_5000_B, "1080p50b"},
    {NTV2_FORMAT_1080p_5994_B, "1080p5994b 1080p"},
    {NTV2_FORMAT_1080p_6000_B, "1080p60b"},
    {NTV2_FORMAT_720p_2398, "720p2398"},
    {NTV2_FORMAT_720p_2500, "720p25"},
    {NTV2_FORMAT_1080p_5000_A, "1080p50"},
    {NTV2_FORMAT_1080p_5994_A, "1080p5994"},
    {NTV2_FORMAT_1080p_6000_A, "1080p60"},
    {NTV2_FORMAT_1080p_2K_2500, "2kp25"},
    {NTV2_FORMAT_1080psf_2K_2500, "2ksf25"},
    {NTV2_FORMAT_1080psf_2500_2, "1080sf25"},
    {NTV2_FORMAT_1080psf_2997_2, "1080sf2997"},
    {NTV2_FORMAT_1080psf_3000_2, "1080sf30"},
    {NTV2_FORMAT_525_5994, "525i2997 sd 525i"},
    {NTV2_FORMAT_625_5000, "625i25 625i"},
    {NTV2_FORMAT_525_2398, "525i2398"},
    {NTV2_FORMAT_525_2400, "525i24"},
    {NTV2_FORMAT_525psf_2997, "525sf2997"},
    {NTV2_FORMAT_625psf_2500, "625sf25"},
    {NTV2_FORMAT_2K_1498, "2kx1556sf1498"},
    {NTV2_FORMAT_2K_1500, "2kx1556sf15"},
    {NTV2_FORMAT_2K_2398, "2kx1556sf2398"},
    {NTV2_FORMAT_2K_2400, "2kx1556sf24"},
    {NTV2_FORMAT_2K_2500, "2kx1556sf25"},
    {NTV2_FORMAT_4x1920x1080psf_2398, "uhdsf2398"},
    {NTV2_FORMAT_4x1920x1080psf_2400, "uhdsf24"},
    {NTV2_FORMAT_4x1920x1080psf_2500, "uhdsf25"},
    {NTV2_FORMAT_4x1920x1080p_2398, "uhdp2398 uhd2398"},
    {NTV2_FORMAT_4x1920x1080p_2400, "uhdp24 uhd24"},
    {NTV2_FORMAT_4x1920x1080p_2500, "uhdp25 uhd25"},
    {NTV2_FORMAT_4x2048x1080psf_2398, "4ksf2398"},
    {NTV2_FORMAT_4x2048x1080psf_2400, "4ksf24"},
    {NTV2_FORMAT_4x2048x1080psf_2500, "4ksf25"},
    {NTV2_FORMAT_4x2048x1080p_2398, "4kp2398 4k2398"},
    {NTV2_FORMAT_4x2048x1080p_2400, "4kp24 4k24"},
    {NTV2_FORMAT_4x2048x1080p_2500, "4kp25 4k25"},
    {NTV2_FORMAT_4x1920x1080p_2997, "uhdp2997"},
    {NTV2_FORMAT_4x1920x1080p_3000, "uhdp30"},
    {NTV2_FORMAT_4x1920x1080psf_2997, "uhdsf2997"},
    {NTV2_FORMAT_4x1920x1080psf_3000, "uhdsf30"},
    {NTV2_FORMAT_4x2048x1080p_2997, "4kp2997"},
    {NTV2_FORMAT_4x2048x1080p_3000, "4kp30"},
    {NTV2_FORMAT_4x2048x1080psf_2997, "4ksf2997"},
    {NTV2_FORMAT_4x2048x1080psf_3000, "4ksf30"},
    {NTV2_FORMAT_4x1920x1080p_5000, "uhdp50 uhd50"},
    {NTV2_FORMAT_4x1920x1080p_5994, "uhdp5994 uhd5994"},
    {NTV2_FORMAT_4x1920x1080p_6000, "uhdp60 uhd uhd60"},
    {NTV2_FORMAT_4x2048x1080p_5000, "4kp50 4k50"},
    {NTV2_FORMAT_4x2048x1080p_5994, "4kp5994 4k5994"},
    {NTV2_FORMAT_4x2048x1080p_6000, "4kp60 4k 4k60"},
    {NTV2_FORMAT_4x2048x1080p_4795, "4kp4795 4k4795"},
    {NTV2_FORMAT_4x2048x1080p_4800, "4kp48 4k48"},
    {NTV2_FORMAT_4x2048x1080p_11988, "4kp119 4k11988"},
    {NTV2_FORMAT_4x2048x1080p_12000, "4kp120 4k120"},
    {NTV2_FORMAT_1080p_2K_6000_A, "2kp60"},
    {NTV2_FORMAT_1080p_2K_5994_A, "2kp5994"},
    {NTV2_FORMAT_1080p_2K_2997, "2kp2997"},
    {NTV2_FORMAT_1080p_2K_3000, "2kp30"},
    {NTV2_FORMAT_1080p_2K_5000_A, "2kp50"},
    {NTV2_FORMAT_1080p_2K_4795_A, "2kp4795"},
    {NTV2_FORMAT_1080p_2K_4800_A, "2kp48"},
    {NTV2_FORMAT_1080p_2K_4795_B, "2kp4795b"},
    {NTV2_FORMAT_1080p_2K_4800_B, "2kp48b"},
    {NTV2_FORMAT_1080p_2K_5000_B, "2kp50b"},
    {NTV2_FORMAT_1080p_2K_5994_B, "2kp5994b"},
    {NTV2_FORMAT_1080p_2K_6000_B, "2kp60b"},
    {NTV2_FORMAT_3840x2160p_5000_B, "uhdp50b"},
    {NTV2_FORMAT_3840x2160p_5994_B, "uhdp5994b"},
    {NTV2_FORMAT_3840x2160p_6000_B, "uhdp60b"},
    {NTV2_FORMAT_4096x2160p_4795_B, "4kp4795b"},
    {NTV2_FORMAT_4096x2160p_4800_B, "4kp48b"},
    {NTV2_FORMAT_4096x2160p_5000_B, "4kp50b"},
    {NTV2_FORMAT_4096x2160p_5994_B, "4kp5994b"},
    {NTV2_FORMAT_4096x2160p_6000_B, "4kp60b"},
    {NTV2_FORMAT_4x3840x2160p_2398, "uhd2p2398 uhd2 uhd22398"},
    {NTV2_FORMAT_4x3840x2160p_2400, "uhd2p24 uhd224"},
    {NTV2_FORMAT_4x3840x2160p_2500, "uhd2p25 uhd225"},
    {NTV2_FORMAT_4x3840x2160p_2997, "uhd2p2997"},
    {NTV2_FORMAT_4x3840x2160p_3000, "uhd2p30"},
    {NTV2_FORMAT_4x3840x2160p_5000, "uhd2p50 uhd250"},
    {NTV2_FORMAT_4x3840x2160p_5994, "uhd2p5994 uhd25994"},
    {NTV2_FORMAT_4x3840x2160p_6000, "uhd2p60 uhd260"},
    {NTV2_FORMAT_4x3840x2160p_5000_B, "uhd2p50b"},
    {NTV2_FORMAT_4x3840x2160p_5994_B, "uhd2p5994b"},
    {NTV2_FORMAT_4x3840x2160p_6000_B, "uhd2p60b"},
    {NTV2_FORMAT_4x4096x2160p_2398, "8kp2398 8k2398"},
    {NTV2_FORMAT_4x4096x2160p_2400, "8kp24 8k24"},
    {NTV2_FORMAT_4x4096x2160p_2500, "8kp25 8k25"},
    {NTV2_FORMAT_4x4096x2160p_2997, "8kp2997"},
    {NTV2_FORMAT_4x4096x2160p_3000, "8kp30"},
    {NTV2_FORMAT_4x4096x2160p_4795, "8kp4795 8k4795"},
    {NTV2_FORMAT_4x4096x2160p_4800, "8kp48 8k48"},
    {NTV2_FORMAT_4x4096x2160p_5000, "8kp50 8k50"},
    {NTV2_FORMAT_4x4096x2160p_5994, "8kp5994 8k5994"},
    {NTV2_FORMAT_4x4096x2160p_6000, "8kp60 8k 8k60"},
    {NTV2_FORMAT_4x4096x2160p_4795_B, "8kp4795b"},
    {NTV2_FORMAT_4x4096x2160p_4800_B, "8kp48b"},
    {NTV2_FORMAT_4x4096x2160p_5000_B, "8kp50b"},
    {NTV2_FORMAT_4x4096x2160p_5994_B, "8kp5994b"},
    {NTV2_FORMAT_4x4096x2160p_6000_B, "8kp60b"},
};

// Compares whole words, so that a name is not taken for a longer one that begins with it. Looking
// for "525i" in "525i2997 sd 525i" passes over the first two words and matches the third. A name
// that contains a blank matches nothing, and neither does an empty one as long as single blanks
// separate the words.
bool Lists(std::string_view _names, std::string_view _name) {
    while (!_names.empty()) {
        const std::string_view first = _names.substr(0, _names.find(' '));
        if (first == _name) return true;
        // The last word has no blank after it, so its size plus one would reach past the end,
        // which remove_prefix does not allow. The limit leaves the view empty instead, and that
        // ends the loop.
        _names.remove_prefix(std::min(first.size() + 1, _names.size()));
    }
    return false;
}

}  // namespace

// A number also reaches valid formats that have no name in the table, such as the 4K ones at 25
// frames that are a single image.
NTV2VideoFormat VideoFormatFromName(std::string_view _name) {
    for (const auto& [format, names] : kFormatNames) {
        if (Lists(names, _name)) return format;
    }
    // The zero matters: from_chars leaves the number untouched when the text has no leading digits
    // or the value overflows.
    unsigned number = 0;
    std::from_chars(_name.data(), _name.data() + _name.size(), number);
    // from_chars stops quietly at the first character that is no digit, so the number is written
    // out again and compared with the whole text. "7x" and "07" both read as 7 and are refused
    // because "7" differs from them; an empty text or "-1" leaves 0 and is refused in the same
    // way. The limit is checked before the cast below.
    if (number >= NTV2_MAX_NUM_VIDEO_FORMATS || std::to_string(number) != _name) return NTV2_FORMAT_UNKNOWN;
    const auto format = static_cast<NTV2VideoFormat>(number);
    // The numbering of the formats has gaps, so a number under the limit may still belong to no
    // format.
    return NTV2_IS_VALID_VIDEO_FORMAT(format) ? format : NTV2_FORMAT_UNKNOWN;
}

}  // namespace kx
