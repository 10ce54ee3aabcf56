// The little COM that a host needs: owners, errors, and a way to the module's classes.
#pragma once

#include <kestrix/device_aja2.h>
#include <kestrix/frame.h>

#include <wrl/client.h>

#include <memory>
#include <string>

using Microsoft::WRL::ComPtr;

// Throws std::runtime_error for a failure.
HRESULT Check(HRESULT _result, const char* _what);

struct FreeText {
    void operator()(BSTR _text) const { SysFreeString(_text); }
};
using Text = std::unique_ptr<wchar_t, FreeText>;

inline Text MakeText(const std::wstring& _text) {
    return Text(SysAllocString(_text.c_str()));
}

// Takes over a text that a call gave.
inline std::wstring TakeText(BSTR _text) {
    const Text owner(_text);
    return _text ? _text : L"";
}

template <class Interface, class Other>
ComPtr<Interface> As(const ComPtr<Other>& _object) {
    ComPtr<Interface> found;
    Check(_object.As(&found), "QueryInterface");
    return found;
}

// Takes the class from the DLL beside the program or, when there is none, from the registry.
ComPtr<IUnknown> CreateObject(REFCLSID _clsid, const wchar_t* _dll);
