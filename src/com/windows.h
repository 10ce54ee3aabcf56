// Windows and COM, and the module's result codes.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <kestrix/results.h>
