#include "media/media_text.h"

namespace kx {
namespace {

// Indexed by DXGI_FORMAT.
// clang-format off
constexpr const wchar_t* kNames[] = {
    L"NONE", L"RGBA128T", L"RGBA128F", L"RGBA128U", L"RGBA128S", L"RGB128T", L"RGB128F", L"RGB128U", L"RGB128S",
    L"RGBA64T", L"RGBA64F", L"RGBA64UN", L"RGBA64U", L"RGBA64SN", L"RGBA64S", L"RG64T", L"RG64F", L"RG64U", L"RG64S",
    L"R32G8X24T", L"D32_FLOAT_S8X24_UINT", L"R32_FLOAT_X8X24_TYPELESS", L"X32_TYPELESS_G8X24_UINT", L"R10G10B10A2T",
    L"R10G10B10A2UN", L"R10G10B10A2U", L"R11G11B10F", L"RGB32T", L"RGB32UN", L"RGB32UNS", L"RGB32U", L"RGB32SN",
    L"RGB32S", L"R16G16T", L"R16G16F", L"R16G16UN", L"R16G16U", L"R16G16SN", L"R16G16S", L"R32T", L"D32F", L"R32F",
    L"R32U", L"R32S", L"R24G8T", L"D24_UNORM_S8_UINT", L"R24_UNORM_X8_TYPELESS", L"X24_TYPELESS_G8_UINT", L"R8G8T",
    L"R8G8UN", L"R8G8U", L"R8G8SN", L"R8G8S", L"R16T", L"R16F", L"D16UN", L"R16UN", L"R16U", L"R16SN", L"R16S", L"R8T",
    L"R8UN", L"R8U", L"R8SN", L"R8S", L"A8U", L"R1U", L"R9G9B9E5_SHAREDEXP", L"R8G8_B8G8", L"G8R8_G8B8", L"BC1T",
    L"BC1UN", L"BC1UNS", L"BC2T", L"BC2UN", L"BC2UNS", L"BC3T", L"BC3UN", L"BC3UNS", L"BC4T", L"BC4UN", L"BC4SN",
    L"BC5T", L"BC5UN", L"BC5SN", L"BGR555UN", L"BGRA5551UN", L"BGRA32UN", L"BGRX32UN", L"UNK", L"BGRA32T", L"BGRA32UNS",
    L"BGRX32T", L"BGRX32UNS", L"BC6HT", L"BC6H_UF16", L"BC6H_SF16", L"BC7T", L"BC7UN", L"BC7UNS", L"AYUV", L"Y410",
    L"Y416", L"NV12", L"P010", L"P016", L"O420", L"YUY2", L"Y210", L"Y216", L"NV11", L"AI44", L"IA44", L"P8", L"A8P8",
    L"BGRA4444UN",
};
// clang-format on
static_assert(std::size(kNames) == 116);

}  // namespace

const wchar_t* DXGIFormat2Str(uint8_t _format) noexcept {
    return _format < std::size(kNames) ? kNames[_format] : L"#ERR#";
}

const wchar_t* DXGIFormat2StrOrEmpty(uint8_t _format) noexcept {
    return _format == 0 ? L"" : DXGIFormat2Str(_format);
}

}  // namespace kx
