// An open log: our references to the library's client and trace channel, and this module's label on the channel.
// Any thread may add lines; one thread opens it and one destroys it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "log/p7_api.h"

namespace kx {

// The library's own numbers. Most lines, error texts among them, are written at kLogTrace.
enum LogLevel : uint8_t { kLogTrace = 0, kLogInfo = 2, kLogWarning = 3, kLogError = 4 };

struct LogNames;

class TraceRecord {
public:
    // Joins the channel that other modules of the process share under the same name, or makes and shares it.
    // Null when the library refuses. The entry points must outlive the record.
    static std::unique_ptr<TraceRecord> Open(const p7::EntryPoints& _library, const LogNames& _names);

    explicit TraceRecord(const p7::EntryPoints& _library) noexcept;
    TraceRecord(const TraceRecord&) = delete;
    TraceRecord& operator=(const TraceRecord&) = delete;
    ~TraceRecord();

    template <class... Args>
    void Add(LogLevel _level, int _line, const char* _file, const char* _function, const wchar_t* _format,
             Args... _args) const noexcept {
        static_assert((std::is_scalar_v<Args> && ...), "A log line takes numbers and pointers: pass c_str()");
        AddFormatted(_level, _line, _file, _function, _format, _args...);
    }

    // A text that the module lays out in lines itself, such as the head of the log.
    void AddLaidOut(LogLevel _level, int _line, const char* _file, const char* _function,
                    std::wstring_view _text) const noexcept;

private:
    // The library gets the message made readable, not the format, so that no argument can put a control character
    // into the file.
    void AddFormatted(LogLevel _level, int _line, const char* _file, const char* _function, const wchar_t* _format,
                      ...) const noexcept;

    template <class T>
    using Reference = std::unique_ptr<T, int32_t (*)(T*)>;

    bool JoinClient(const std::wstring& _channelName, const std::wstring& _logName);
    bool JoinTrace(const std::wstring& _channelName);
    bool Register(const LogNames& _names);

    const p7::EntryPoints& m_library;
    Reference<p7::Client> m_client;
    Reference<p7::Trace> m_trace;
    p7::Module* m_module = nullptr;
};

}  // namespace kx
