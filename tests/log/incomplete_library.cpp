// A logging library that has only the first of its entry points, and no version resource.
extern "C" __declspec(dllexport) void P7_Set_Crash_Handler() {}
