// The runtime's factory, made on first use, and the runtime's global properties. Any thread may call these.
#pragma once

#include <kestrix/frame.h>

#include <string_view>

#include "com/bstr.h"

namespace kx {

// What a caller answers when it needs the factory and there is none.
constexpr HRESULT kNoRuntime = CO_E_CLASS_CREATE_FAILED;

// Null when there is no runtime; each call then tries again. No reference is added: the pointer is good for as long
// as the module is locked.
IKXFactory* KXFactory_Get() noexcept;

// For the module's last unlock. The next KXFactory_Get makes a new factory.
void KXFactory_Close() noexcept;

// The runtime's answer, or E_POINTER when it has no properties to ask.
HRESULT KXFactory_PropsSet(std::wstring_view _name, std::wstring_view _value);
HRESULT KXFactory_PropsGet(std::wstring_view _name, CComBSTR& _value);

// "aja.ip_config"; empty when it is not set.
CComBSTR KXFactory_IPConfigGet();

// "gpu_pipeline" as a number; 0 when it is not set.
int KXFactory_GpuPipelineGet();

}  // namespace kx
