/*
 * Wraps the frame's interface calls for tests: setters throw on failure, and getters turn a
 * missing name into an empty optional. Names and texts go through temporary BSTRs that last for
 * the call.
 */
#include "support/frames.h"

#include "com/bstr.h"

namespace kx::test {
namespace {

// kNotFound is compared first, so that a missing name does not reach ThrowIfFailed. Any other
// failure is thrown, not reported as absent.
bool IsPresent(HRESULT _result) {
    return _result != kNotFound && SUCCEEDED(ThrowIfFailed(_result));
}

}  // namespace

MFrameInfo InfoOf(const Frame& _frame) {
    MFrameInfo info{};
    ThrowIfFailed(_frame->InfoGet(&info));
    return info;
}

std::span<uint8_t> PixelsOf(const Frame& _frame) {
    const MFrameInfo info = InfoOf(_frame);
    // The span points into the frame's memory and holds no reference, so the frame must outlive
    // it.
    return {info.videoData, info.videoBytes};
}

void SetProps(const Frame& _frame, const AVProps& _props) {
    ThrowIfFailed(_frame->AVPropsSet(&_props, 0));
}

void SetTime(const Frame& _frame, const MFrameTime& _time) {
    ThrowIfFailed(_frame->TimeSet(&_time));
}

void SetBlob(const Frame& _frame, const wchar_t* _name, const std::vector<uint8_t>& _bytes) {
    ThrowIfFailed(_frame->BlobSet(CComBSTR(_name).Get(), static_cast<unsigned short>(_bytes.size()), _bytes.data()));
}

std::optional<std::vector<uint8_t>> BlobOf(const Frame& _frame, const wchar_t* _name) {
    unsigned int bytes = 0;
    BYTE* data = nullptr;
    if (!IsPresent(_frame->BlobGet(CComBSTR(_name).Get(), &bytes, &data))) return std::nullopt;
    // The bytes are copied, so the result does not depend on the frame. A blob of no bytes gives
    // an empty vector, not nullopt.
    return std::vector<uint8_t>(data, data + bytes);
}

void SetText(const Frame& _frame, const wchar_t* _name, std::wstring_view _text) {
    ThrowIfFailed(_frame->StrSet(CComBSTR(_name).Get(), CComBSTR(_text).Get()));
}

std::optional<std::wstring> TextOf(const Frame& _frame, const wchar_t* _name) {
    CComBSTR text;
    if (!IsPresent(_frame->StrGet(CComBSTR(_name).Get(), text.Put()))) return std::nullopt;
    return text.Str();
}

void SetNumber(const Frame& _frame, const wchar_t* _name, int64_t _number) {
    ThrowIfFailed(Need<IKXNamedValues>(_frame.Get())->Int64Set(CComBSTR(_name).Get(), 0, _number));
}

std::optional<int64_t> NumberOf(const Frame& _frame, const wchar_t* _name) {
    LONGLONG number = 0;
    // Numbers are reached through a second interface of the frame; Need throws E_NOINTERFACE if it
    // is lacking.
    const auto values = Need<IKXNamedValues>(_frame.Get());
    if (!IsPresent(values->Int64Get(CComBSTR(_name).Get(), kNoIndex, &number))) return std::nullopt;
    return number;
}

}  // namespace kx::test
