#include "log/trace_record.h"

#include <cstdarg>

#include "log/log_text.h"
#include "log/settings.h"

namespace kx {

std::unique_ptr<TraceRecord> TraceRecord::Open(const p7::EntryPoints& _library, const LogNames& _names) {
    const std::wstring logName = Log_Name(_names);
    const std::wstring channelName = L"TraceCH_" + logName;

    auto record = std::make_unique<TraceRecord>(_library);
    if (!record->JoinClient(channelName, logName) || !record->JoinTrace(channelName) || !record->Register(_names)) {
        return nullptr;
    }
    return record;
}

TraceRecord::TraceRecord(const p7::EntryPoints& _library) noexcept
    : m_library(_library), m_client(nullptr, _library.clientRelease), m_trace(nullptr, _library.traceRelease) {}

TraceRecord::~TraceRecord() {
    if (m_trace) m_library.traceUnregisterThread(m_trace.get(), p7::kCallingThread);
}

void TraceRecord::AddFormatted(LogLevel _level, int _line, const char* _file, const char* _function,
                               const wchar_t* _format, ...) const noexcept {
    va_list arguments;
    va_start(arguments, _format);
    const LogText message(_format, arguments);
    va_end(arguments);
    m_library.traceAdd(m_trace.get(), p7::kAnyTraceId, _level, m_module, static_cast<uint16_t>(_line), _file, _function,
                       L"%ws", message.c_str());
}

void TraceRecord::AddLaidOut(LogLevel _level, int _line, const char* _file, const char* _function,
                             std::wstring_view _text) const noexcept {
    const LogText message(_text);
    m_library.traceAdd(m_trace.get(), p7::kAnyTraceId, _level, m_module, static_cast<uint16_t>(_line), _file, _function,
                       L"%ws", message.c_str());
}

bool TraceRecord::JoinClient(const std::wstring& _channelName, const std::wstring& _logName) {
    m_client.reset(m_library.clientGetShared(_channelName.c_str()));
    if (!m_client) {
        m_client.reset(m_library.clientCreate(Log_OptionsText(_logName).c_str()));
        if (m_client) m_library.clientShare(m_client.get(), _channelName.c_str());
    }
    return m_client != nullptr;
}

bool TraceRecord::JoinTrace(const std::wstring& _channelName) {
    m_trace.reset(m_library.traceGetShared(_channelName.c_str()));
    if (!m_trace) {
        m_trace.reset(m_library.traceCreate(m_client.get(), _channelName.c_str(), nullptr));
        if (m_trace) m_library.traceShare(m_trace.get(), _channelName.c_str());
    }
    return m_trace != nullptr;
}

bool TraceRecord::Register(const LogNames& _names) {
    m_library.traceRegisterThread(m_trace.get(), _names.process.c_str(), p7::kCallingThread);
    m_module = m_library.traceRegisterModule(m_trace.get(), _names.module.c_str());
    return m_module != nullptr;
}

}  // namespace kx
