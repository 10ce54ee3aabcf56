#include "support/temp_folder.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace kx::test {

TempFolder::TempFolder() {
    static std::atomic<int> count = 0;
    // The blank finds code that forgets to quote a path.
    const std::string stem = "kx test " + std::to_string(GetCurrentProcessId()) + '.';
    do {
        m_path = std::filesystem::temp_directory_path() / (stem + std::to_string(++count));
    } while (!std::filesystem::create_directory(m_path));
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace kx::test
