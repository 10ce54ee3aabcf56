// The numbers of the DLL's resources. They are macros, because the resource compiler reads them too.
#pragma once

#define IDS_PROJECT_NAME 100
#define IDR_APPID_SCRIPT 101
#define IDR_CAPTURE_SCRIPT 106
#define IDR_RENDERER_SCRIPT 107
