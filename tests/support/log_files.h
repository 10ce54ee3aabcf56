// Turns logging on, in a private registry and a folder of its own, and reads back what is written there. It knows
// nothing of the module's code: make one before the DLL's first object, and release the last object before it ends.
// A test that links the module's libraries uses OpenLog instead. Either way the suite USES kx_test_log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/private_registry.h"
#include "support/temp_folder.h"

namespace kx::test {

// Texts are UTF-8.
struct LogLine {
    std::string module;
    int level = 0;
    std::string file;
    int number = 0;
    std::string function;
    std::string message;  // Exactly as formatted, its own line ends included.
};

class LogFiles {
public:
    static constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Quintara\\Kestrix\\KXFactory\\QNLog";

    LogFiles();

    // A log setting, such as "log.verbosity".
    void Set(const wchar_t* _name, const std::wstring& _value) const { m_registry.Set(kSettingsKey, _name, _value); }

    // The lines whose message contains the text, oldest first.
    std::vector<LogLine> Lines(std::string_view _text = {}) const;
    size_t Count(std::string_view _text) const { return Lines(_text).size(); }
    bool Contains(std::string_view _text) const { return Count(_text) != 0; }

    // For lines that another thread writes. False when they have not come within a minute.
    [[nodiscard]] bool WaitFor(std::string_view _text, size_t _count = 1) const;

    // All files as they stand, for the message of a failed check.
    std::string Text() const;

    // The place in Text() of the first character that is no text: a control character other than a line end or a
    // tab, DEL, or one of C1. npos when there is none.
    size_t FirstNonText() const;

    std::vector<std::filesystem::path> Files() const;

private:
    PrivateRegistry m_registry;
    TempFolder m_folder;
};

}  // namespace kx::test
