/*
 * Checks the texts that describe the machine and its modules at the head of a log. The full head
 * is matched by its frame and by the order of its sections, since most of its content depends on
 * the machine. Version names, hardware and file versions are compared exactly, the hardware
 * against a private registry that the test fills itself.
 */
#include "log/diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/path.h"
#include "support/private_registry.h"

namespace kx {
namespace {

TEST(LogHead, SectionsComeInOrder) {
    const std::wstring rule(78, L'-');
    const std::wstring executable = Path_OfModule(nullptr);
    const std::wstring head = Diag_LogHead(L"10_Device.dll");

    EXPECT_TRUE(head.starts_with(L"Log is open, cut here " + rule + L"\r\n\r\nSYSTEM INFORMATION SECTION:\r\n\r\n"));
    EXPECT_TRUE(head.ends_with(L"\r\n\r\nEND OF SYSTEM INFORMATION SECTION \r\n" + rule + L"\r\n"));
    size_t position = 0;
    for (const std::wstring& text : std::initializer_list<std::wstring>{
             L"Local time: 20", L"PROCESS: " + executable,
             L"Current directory: " + std::filesystem::current_path().wstring(), L"DLL: 10_Device.dll",
             L"OS version: Windows ", L"Processor: ", L" MHz), calculated freq ", L"\tPhysical :\ttotal ",
             L"page size: 4096", L"Display info:", L"\tC:\\ FIXED      NTFS  ", L"mb ", L" flags[",
             L"Hardware information:", L"List of modules in process: ", L"] \"" + executable + L"\" 1.2.3.4",
             L"ntdll.dll\""}) {
        // Each search starts where the last text was found, so a section out of order is not
        // found. The assertion has to stop the loop, as npos is no place to search on from.
        position = head.find(text, position);
        ASSERT_NE(position, std::wstring::npos) << text << " in " << head;
    }
}

TEST(LogHead, SystemIsNamedByItsVersion) {
    EXPECT_EQ(Diag_OSVersion(10, 0, 19045), L"Windows 10 ver. 10.0, build 19045");
    // Windows 10 and 11 share version 10.0, so the build number decides. A version without a known
    // name, such as 6.0 below, leaves the name empty and the text starts with a space.
    EXPECT_EQ(Diag_OSVersion(10, 0, 22000), L"Windows 11 ver. 10.0, build 22000");
    EXPECT_EQ(Diag_OSVersion(6, 1, 7601), L"Windows 7 ver. 6.1, build 7601");
    EXPECT_EQ(Diag_OSVersion(6, 3, 9600), L"Windows 8 ver. 6.3, build 9600");
    EXPECT_EQ(Diag_OSVersion(6, 0, 6002), L" ver. 6.0, build 6002");
}

TEST(LogHead, HardwareListsThePresentDevicesOfEachBus) {
    const test::PrivateRegistry machine(HKEY_LOCAL_MACHINE);
    // The private registry is still empty, and 0x80070002 is the HRESULT for a file or key that
    // was not found.
    EXPECT_EQ(Diag_HardwareInfo(), L"Can't open subkey for hardware enumeration, hr=0x80070002\r\n");

    const auto set = [&](const std::wstring& _key, const wchar_t* _name, const std::wstring& _text) {
        machine.Set((L"SYSTEM\\CurrentControlSet\\Enum\\" + _key).c_str(), _name, _text);
    };
    set(L"ACPI\\unplugged\\0", L"Class", L"Gone");
    set(L"PCI\\a\\0\\Control", nullptr, L"");
    set(L"PCI\\a\\0", L"Class", L"MEDIA");
    set(L"PCI\\a\\0", L"FriendlyName", L"Board");
    set(L"PCI\\a\\0", L"Mfg", L"Maker");
    set(L"PCI\\b\\0\\Control", nullptr, L"");
    set(L"PCI\\b\\0", L"CompatibleIDs", L"PCI\\CC_04");
    set(L"PCI\\b\\0", L"DeviceDesc", L"Bridge");
    set(L"Root\\c\\0\\Control", nullptr, L"");
    // The unplugged device has no Control key and is left out, though its bus is still named.
    // Root\c has the key but does not appear either. Device b has no Class, FriendlyName or Mfg,
    // so it shows CompatibleIDs, DeviceDesc and empty brackets.
    EXPECT_EQ(Diag_HardwareInfo(), L"ACPIPCI\tMEDIA:         \tBoard (Maker)\r\n\tPCI\\CC_04:     \tBridge ()\r\n");

    set(L"PCI\\a\\0", L"Mfg", std::wstring(70'000, L'x'));
    // A maker of 70,000 characters would pass the limit, so the text is cut at 65,535.
    EXPECT_EQ(Diag_SystemInfo().size(), 65'535U);
}

TEST(LogHead, FileVersionShowsVersionsFlagsAndSize) {
    const std::wstring path = Path_OfModule(nullptr);
    const std::wstring size = std::to_wstring(std::filesystem::file_size(path));
    std::wstring text;
    EXPECT_EQ(Diag_FileVersionStr(path.c_str(), text), S_OK);
    EXPECT_TRUE(text.starts_with(L"1.2.3.4 (5.6.7.8) DEBUG+PRIVATEBUILD {" + size + L' ')) << text;

    // This library has no version resource. The call fails with error 1812 and replaces the old
    // text with a message, while Diag_FileVersions reports zeros.
    EXPECT_EQ(Diag_FileVersionStr(L"incomplete_log_library.dll", text),
              HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(text, L"Version info not found, error 1812");
    EXPECT_EQ(Diag_FileVersions(L"incomplete_log_library.dll").product, L"0.0.0.0");
    EXPECT_EQ(Diag_FileVersionStr(nullptr, text), E_INVALIDARG);
}

}  // namespace
}  // namespace kx
