// The C interface of the logging library, Quintara.QNLog.x64.dll. Any thread may call it.
#pragma once

#include <cstdint>

namespace kx::p7 {

// Opaque to us. A client owns the files, a trace channel writes to a client, a module labels a channel's lines.
struct Client;
struct Trace;
struct Module;

// Create and GetShared each give one reference, or null.
struct EntryPoints {
    void (*setCrashHandler)();
    Client* (*clientGetShared)(const wchar_t* _name);
    Client* (*clientCreate)(const wchar_t* _options);
    uint32_t (*clientShare)(Client* _client, const wchar_t* _name);
    Trace* (*traceGetShared)(const wchar_t* _name);
    Trace* (*traceCreate)(Client* _client, const wchar_t* _name, const void* _configuration);
    uint32_t (*traceShare)(Trace* _trace, const wchar_t* _name);
    uint32_t (*traceRegisterThread)(Trace* _trace, const wchar_t* _name, uint32_t _threadId);
    Module* (*traceRegisterModule)(Trace* _trace, const wchar_t* _name);
    uint32_t (*traceAdd)(Trace* _trace, uint16_t _traceId, uint32_t _level, Module* _module, uint16_t _line,
                         const char* _file, const char* _function, const wchar_t* _format, ...);
    uint32_t (*traceUnregisterThread)(Trace* _trace, uint32_t _threadId);
    int32_t (*traceRelease)(Trace* _trace);
    int32_t (*clientRelease)(Client* _client);
};

inline constexpr uint32_t kCallingThread = 0;
inline constexpr uint16_t kAnyTraceId = 0;

}  // namespace kx::p7
