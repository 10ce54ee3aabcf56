/*
 * Reads up to three caption items from a frame and derives two results from them, the CEA-608
 * value and the "C708" item. KXFrame_CCGet fetches the items once, reports malformed ones, and
 * passes the same views on to FindC608 and GetC708. These two rank the items differently, so the
 * two results of one call can come from different items.
 */
#include "captions/frame_captions.h"

#include "captions/cdp.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "log/log.h"
#include "runtime/frames.h"

#include <kestrix/frame.h>

#include <algorithm>
#include <optional>
#include <span>

namespace kx {
namespace {

using Item = std::optional<std::span<uint8_t>>;

constexpr size_t kTagBytes = kC708Tag.size();
constexpr std::array<uint8_t, kTagBytes> kGA94Tag = {'G', 'A', '9', '4'};
constexpr size_t kUserDataOffset = kTagBytes + 1;
constexpr size_t kC708HeaderBytes = kTagBytes + MCC::kHeaderBytes;
constexpr size_t kGA94HeaderBytes = 10;

constexpr const char* kC708Report =
    "!pbC708 || (*(DWORD*)pbC708 == ((((DWORD)('ccdp') & 0xFF) << 24) | (((DWORD)('ccdp') & 0xFF00) << 8) | "
    "(((DWORD)('ccdp') & 0xFF0000) >> 8) | (((DWORD)('ccdp') & 0xFF000000) >> 24)) && "
    "cbC708 > sizeof( MCC::cdp_header ) + 4)";
constexpr const char* kGA94Report =
    "!pbGA94 || (*(DWORD*)pbGA94 == ((((DWORD)('GA94') & 0xFF) << 24) | (((DWORD)('GA94') & 0xFF00) << 8) | "
    "(((DWORD)('GA94') & 0xFF0000) >> 8) | (((DWORD)('GA94') & 0xFF000000) >> 24)) && "
    "cbGA94 > sizeof( MCC::user_data_type_structure ) + 5)";

// These are views of the bytes that BlobGet pointed to, not copies, so they must not outlive them.
struct CaptionItems {
    Item c608;
    Item c708;
    Item ga94;
};

Item GetItem(IKXFrame& _frame, const wchar_t* _name) {
    unsigned int size = 0;
    BYTE* data = nullptr;
    if (FAILED(_frame.BlobGet(CComBSTR(_name).Get(), &size, &data))) return std::nullopt;
    // An item that is there with a null pointer becomes an empty span, which is not the same as
    // nullopt. GetItems keeps that difference for "C608" alone.
    return std::span<uint8_t>(data, data != nullptr ? size : 0);
}

// An empty "C608" item stands for the value 0; the other two say nothing when they are empty.
CaptionItems GetItems(IKXFrame& _frame) {
    const auto unlessEmpty = [](Item _item) { return _item && !_item->empty() ? _item : std::nullopt; };
    return {GetItem(_frame, kItemC608), unlessEmpty(GetItem(_frame, kItemC708)),
            unlessEmpty(GetItem(_frame, kItemGA94))};
}

bool IsTaggedAndLonger(const Item& _item, std::span<const uint8_t, kTagBytes> _tag, size_t _bytes) {
    // The length is tested first, because first() on a span shorter than the tag is undefined. For
    // that to hold, _bytes must be at least 3.
    return _item && _item->size() > _bytes && std::ranges::equal(_item->first(kTagBytes), _tag);
}

uint32_t ValueOf(std::span<const uint8_t> _c608Item) {
    uint32_t value = 0;
    // The first byte goes lowest: 94 20 80 80 gives 0x80802094. Bytes that a short item lacks
    // count as zero.
    for (size_t i = 0; i < std::min(_c608Item.size(), sizeof value); ++i) value |= uint32_t{_c608Item[i]} << (8 * i);
    return value;
}

std::span<const uint8_t> UserDataOf(std::span<const uint8_t> _ga94Item) {
    // The clamp keeps the offset within the span: an item of three bytes gives an empty result,
    // where an offset of 5 would be undefined.
    return _ga94Item.subspan(std::min(kUserDataOffset, _ga94Item.size()));
}

std::optional<uint32_t> FindC608(const CaptionItems& _items) {
    if (_items.c608) return ValueOf(*_items.c608);
    if (_items.c708 && IsTaggedAndLonger(_items.c708, kC708Tag, kC708HeaderBytes)) {
        const uint32_t value = MCC::GetC608FromCCData(MCC::GetCDPCCData(_items.c708->subspan(kTagBytes)));
        // A well-formed "C708" item ends the search even when it holds no pairs; "GA94" is not
        // tried after it.
        return value != 0 ? std::optional(value) : std::nullopt;
    }
    if (_items.ga94 && IsTaggedAndLonger(_items.ga94, kGA94Tag, kGA94HeaderBytes)) {
        return MCC::GetC608FromGA94(UserDataOf(*_items.ga94));
    }
    return std::nullopt;
}

std::vector<uint8_t> CreateCDP(const CaptionItems& _items, IKXFrame& _frame, uint16_t _counter) {
    const uint32_t format = KXFrame_AVPropsGet(&_frame).video.videoFormat;
    // "GA94" goes before "C608" here, the reverse of the order in FindC608.
    if (_items.ga94) return MCC::CreateCDPFromGA94(UserDataOf(*_items.ga94), _counter, format);
    if (_items.c608) return MCC::CreateCDPFromC608(ValueOf(*_items.c608), _counter, format);
    return {};
}

void GetC708(const CaptionItems& _items, IKXFrame& _frame, std::vector<uint8_t>& _c708, uint16_t* _counter) {
    if (_items.c708 && _items.c708->size() >= kC708HeaderBytes) {
        // The span is writable and covers the bytes that BlobGet pointed to, so the checksum is
        // recalculated there, and has to be before the copy below is taken.
        const std::span<uint8_t> cdp = _items.c708->subspan(kTagBytes);
        if (KX_ASSERT_TEXT(!MCC::GetCDP(cdp).empty(), "pCDP->cdp_length + 4 <= cbC708")) {
            MCC::CalculateCDPChecksumm(cdp);
        }
        _c708.assign(_items.c708->begin(), _items.c708->end());
        return;
    }
    const std::vector<uint8_t> cdp = CreateCDP(_items, _frame, _counter != nullptr ? *_counter : 0);
    // Without a CDP both the caller's vector and the counter stay as they are, so a number is
    // spent only on a CDP that was made.
    if (cdp.empty()) return;
    _c708.assign(kC708Tag.begin(), kC708Tag.end());
    _c708.insert(_c708.end(), cdp.begin(), cdp.end());
    if (_counter != nullptr) ++*_counter;
}

}  // namespace

HRESULT KXFrame_CCGet(IUnknown* _frame, uint32_t* _c608, std::vector<uint8_t>* _c708, uint16_t* _counter) {
    const CComPtr<IKXFrame> frame = Query<IKXFrame>(_frame);
    if (!frame) return E_FAIL;
    const CaptionItems items = GetItems(*frame);
    if (!items.c608 && !items.c708 && !items.ga94) {
        KX_LOG(kLogTrace, L"NO CC DATA");
        return S_FALSE;
    }
    KX_ASSERT_TEXT(!items.c708 || IsTaggedAndLonger(items.c708, kC708Tag, kC708HeaderBytes), kC708Report);
    KX_ASSERT_TEXT(!items.ga94 || IsTaggedAndLonger(items.ga94, kGA94Tag, kGA94HeaderBytes + 1), kGA94Report);

    // When nothing is found, value_or writes the caller's own value back. The result is still
    // S_OK, which says only that the frame has an item.
    if (_c608 != nullptr) *_c608 = FindC608(items).value_or(*_c608);
    if (_c708 != nullptr) GetC708(items, *frame, *_c708, _counter);
    return S_OK;
}

}  // namespace kx
