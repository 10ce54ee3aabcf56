// A stand-in for Quintara.QNLog.x64.dll. It has no thread and no pool: each line goes straight to its file.
#include "handle_table.h"
#include "line.h"
#include "options.h"
#include "rolling_file.h"

#include <cstdarg>
#include <list>

#include "base/format.h"
#include "base/never_destroyed.h"

namespace kx::qnlog {

struct Client {
    explicit Client(const Options& _options) : options(_options), file(_options) {}

    const Options options;
    RollingFile file;
};

struct Module {
    std::wstring name;
};

struct Trace {
    explicit Trace(std::shared_ptr<Client> _client) : client(std::move(_client)) {}

    const std::shared_ptr<Client> client;
    std::mutex modulesLock;
    std::list<Module> modules;
};

namespace {

// Callers may still log while the process exits, after this library's static destructors would have run.
template <class T>
HandleTable<T>& Table() {
    static const NeverDestroyed<HandleTable<T>> table;
    return *table;
}

// Null or 0 is all that this interface has for a failure.
template <class Call>
auto Guarded(Call _call) noexcept -> decltype(_call()) {
    try {
        return _call();
    } catch (...) {
        return {};
    }
}

}  // namespace

extern "C" {

// A crash handler would flush what is buffered, and nothing is.
void P7_Set_Crash_Handler() {}

Client* P7_Client_Get_Shared(const wchar_t* _name) {
    return Table<Client>().GetShared(_name);
}

Client* P7_Client_Create(const wchar_t* _options) {
    return Guarded([&] { return Table<Client>().Add(std::make_shared<Client>(Options::Parse(_options))); });
}

uint32_t P7_Client_Share(Client* _client, const wchar_t* _name) {
    return Guarded([&] { return Table<Client>().Share(_client, _name); }) ? 1 : 0;
}

int32_t P7_Client_Release(Client* _client) {
    return Table<Client>().Release(_client);
}

Trace* P7_Trace_Get_Shared(const wchar_t* _name) {
    return Table<Trace>().GetShared(_name);
}

Trace* P7_Trace_Create(Client* _client, const wchar_t* /*_name*/, const void* /*_configuration*/) {
    return Guarded([&] {
        const auto client = Table<Client>().Find(_client);
        return client ? Table<Trace>().Add(std::make_shared<Trace>(client)) : nullptr;
    });
}

uint32_t P7_Trace_Share(Trace* _trace, const wchar_t* _name) {
    return Guarded([&] { return Table<Trace>().Share(_trace, _name); }) ? 1 : 0;
}

// Lines show threads by their identifiers, so their names are not kept.
uint32_t P7_Trace_Register_Thread(Trace* _trace, const wchar_t* /*_name*/, uint32_t /*_threadId*/) {
    return Table<Trace>().Find(_trace) ? 1 : 0;
}

uint32_t P7_Trace_Unregister_Thread(Trace* _trace, uint32_t /*_threadId*/) {
    return Table<Trace>().Find(_trace) ? 1 : 0;
}

Module* P7_Trace_Register_Module(Trace* _trace, const wchar_t* _name) {
    return Guarded([&]() -> Module* {
        const auto trace = Table<Trace>().Find(_trace);
        if (!trace) return nullptr;
        const std::scoped_lock lock(trace->modulesLock);
        const auto known = std::ranges::find(trace->modules, std::wstring_view(_name), &Module::name);
        return known != trace->modules.end() ? &*known : &trace->modules.emplace_back(Module{_name});
    });
}

uint32_t P7_Trace_Add(Trace* _trace, uint16_t /*_traceId*/, uint32_t _level, Module* _module, uint16_t _line,
                      const char* _file, const char* _function, const wchar_t* _format, ...) {
    va_list arguments;
    va_start(arguments, _format);
    const bool written = Guarded([&] {
        const auto trace = Table<Trace>().Find(_trace);
        if (!trace || _level < trace->client->options.verbosity) return false;
        const std::wstring_view module = _module != nullptr ? _module->name : std::wstring_view();
        const Line line{module, _level, _file, _line, _function, FormatV(_format, arguments)};
        trace->client->file.Append(LayOut(trace->client->options.layout, line));
        return true;
    });
    va_end(arguments);
    return written ? 1 : 0;
}

int32_t P7_Trace_Release(Trace* _trace) {
    return Table<Trace>().Release(_trace);
}

}  // extern "C"

}  // namespace kx::qnlog
