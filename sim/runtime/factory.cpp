#include "sim/runtime/factory.h"

#include "com/bstr.h"
#include "sim/runtime/frame.h"
#include "sim/runtime/globals.h"

namespace kx::sim {
namespace {

HRESULT CopyFrame(IUnknown* _frame, IUnknown** _copy, bool _flagsAreRight, uint32_t _fourCC = 0) {
    Required(_copy) = nullptr;
    return _flagsAreRight ? Frame::From(_frame).Copy(_fourCC).CopyTo(_copy) : E_INVALIDARG;
}

}  // namespace

Factory::Factory()
    : OlderProps(static_cast<IKXProps&>(*this)),
      NamedValuesImpl(Globals::Instance().values, Globals::Instance().lock) {}

HRESULT Factory::FrameWrap(IUnknown* _object, IUnknown** _frame, unsigned int _flags) noexcept {
    return Answer(RuntimeCall::FrameWrap, [&] { return CopyFrame(_object, _frame, _flags == 0); });
}

HRESULT Factory::FrameConvert(IUnknown* _frame, IUnknown** _copy, unsigned int _flags, unsigned int _fourCC) noexcept {
    return Answer(RuntimeCall::FrameConvert, [&] {
        return CopyFrame(_frame, _copy, _flags == (_fourCC == 0 ? kCopyFull : kCopyConverted), _fourCC);
    });
}

HRESULT Factory::FrameCreate(const AVProps* _props, LONGLONG, LONGLONG, LONGLONG, IUnknown** _frame,
                             BSTR _options) noexcept {
    return Answer(RuntimeCall::FrameCreate, [&] {
        Required(_frame) = nullptr;
        const CComPtr<IKXFrame> frame = MakeObject<Frame>(FrameContent::Create(Required(_props), View(_options)));
        Globals& globals = Globals::Instance();
        const std::lock_guard lock(globals.lock);
        globals.lastCreateOptions = View(_options);
        return frame.CopyTo(_frame);
    });
}

HRESULT Factory::FrameFromShared(IKXSharedObject* _object, IUnknown** _frame, unsigned int _flags) noexcept {
    return Answer(RuntimeCall::FrameFromShared, [&] { return CopyFrame(_object, _frame, _flags == kCopyFromShared); });
}

HRESULT Factory::ConfigSet(BSTR _key, BSTR _text) noexcept {
    return Answer(RuntimeCall::ConfigSet, [&] {
        Globals& globals = Globals::Instance();
        const std::lock_guard lock(globals.lock);
        globals.config[std::wstring(View(_key))] = {std::wstring(View(_text))};
    });
}

HRESULT Factory::ConfigGet(BSTR _key, BSTR* _text) noexcept {
    return Answer(RuntimeCall::ConfigGet, [&] {
        Required(_text) = nullptr;
        Globals& globals = Globals::Instance();
        const std::lock_guard lock(globals.lock);
        const auto kept = globals.config.find(View(_key));
        if (kept == globals.config.end()) return S_FALSE;
        CopyOut(kept->second.text, _text);
        return kept->second.answer;
    });
}

HRESULT Factory::ObjectGet(unsigned int* _flags, BSTR* _name) noexcept {
    return Answer(RuntimeCall::ObjectGet, [&] {
        if (_flags) *_flags = m_flags;
        CopyOut(L"Quintara.Runtime", _name);
    });
}

HRESULT Factory::ObjectClose() noexcept {
    return Answer(RuntimeCall::ObjectClose, [] { return S_OK; });
}

}  // namespace kx::sim
