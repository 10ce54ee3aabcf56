// The captions that a frame carries, in the form that the caller wants. Any thread.
#pragma once

#include "com/windows.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kx {

// The frame's caption items.
constexpr const wchar_t* kItemC608 = L"C608";  // the four bytes of a "C608" value
constexpr const wchar_t* kItemC708 = L"C708";  // kC708Tag, then one CDP
constexpr const wchar_t* kItemGA94 = L"GA94";  // "GA94", user_data_type_code, then the cc_data() of ATSC A/53

constexpr std::array<uint8_t, 4> kC708Tag = {'c', 'c', 'd', 'p'};

// Gives the CEA-608 pairs and the "C708" item, each derived from another item when the frame lacks it. Every out value
// is optional, and one that the frame cannot supply is left as it was. A CDP that is made here is numbered by the
// counter, which then goes up by one. The frame's own CDP is passed on unchecked, but for its checksum.
// S_FALSE: the frame has no captions. E_FAIL: the object is no frame.
HRESULT KXFrame_CCGet(IUnknown* _frame, uint32_t* _c608, std::vector<uint8_t>* _c708, uint16_t* _counter);

}  // namespace kx
