// Finds the runtime's DLL beside this module, for a machine on which COM does not know it. Any thread may call this.
#pragma once

#include <kestrix/frame.h>

#include <string>

#include "com/ptr.h"

namespace kx {

// kFileNotFound when no DLL loads, kEntryPointNotFound when it is no COM server, else the DLL's own answer.
// A DLL that has been loaded stays for the life of the process, since its frames may outlive this module.
HRESULT KXFactory_LoadFromDll(REFCLSID _class, CComPtr<IKXFactory>& _factory);

// The files that KXFactory_LoadFromDll looks for, for a report that it found none.
std::wstring KXFactory_DllPlaces();

}  // namespace kx
