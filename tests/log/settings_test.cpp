/*
 * Stores log settings in the registry and checks what is made of them: plain texts, the choice of
 * modules, the name of the log and the option string for the library. Names are built first by
 * Log_MakeNames, and Log_Name then picks from them by the split settings stored at that moment.
 * The tests therefore change settings between calls and compare the results again.
 */
#include "log/settings.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/log_files.h"

namespace kx {
namespace {

class LogSettings : public testing::Test {
protected:
    static constexpr const wchar_t* kKey = test::LogFiles::kSettingsKey;
    test::PrivateRegistry m_registry;
};

TEST_F(LogSettings, TextsAndSignedNumbersAreReadAndOtherTypesAreEmpty) {
    EXPECT_EQ(Log_ReadSetting(L"no key yet"), L"");

    const std::wstring longText(10'000, L'x');
    const uint64_t wide = 7;
    m_registry.Set(kKey, L"long", longText);
    m_registry.SetDword(kKey, L"number", 0xFFFFFFFF);
    m_registry.SetRaw(kKey, L"wide", REG_QWORD, &wide, sizeof(wide));
    // The size covers three characters, so "abc" is stored without a terminator and the reader
    // must supply the end itself.
    m_registry.SetRaw(kKey, L"unterminated", REG_SZ, L"abcdef", 3 * sizeof(wchar_t));

    EXPECT_EQ(Log_ReadSetting(L"long"), longText);
    // A DWORD is read as signed, so 0xFFFFFFFF becomes -1.
    EXPECT_EQ(Log_ReadSetting(L"number"), L"-1");
    EXPECT_EQ(Log_ReadSetting(L"wide"), L"");
    EXPECT_EQ(Log_ReadSetting(L"unterminated"), L"abc");
    EXPECT_EQ(Log_ReadSetting(L"missing"), L"");
}

TEST_F(LogSettings, ModuleIsSelectedByAllOrByAnyItemOfItsName) {
    // Case is ignored, and blanks around an item are dropped. "Small" selects the module although
    // the name lacks it, because "all" counts even inside a longer word.
    for (const wchar_t* selection : {L"ALL", L"Small", L"x,all", L"aja, foo", L"foo,\t device_ \r\n"}) {
        EXPECT_TRUE(Log_ModuleMatches(L"10_KXDevice_AJA2.dll", selection)) << selection;
    }
    // Commas separate items and spaces do not, so "aja foo" is one item that the name lacks. Empty
    // items match nothing.
    for (const wchar_t* selection : {L"", L" , ,", L"foo,bar", L"aja foo"}) {
        EXPECT_FALSE(Log_ModuleMatches(L"10_KXDevice_AJA2.dll", selection)) << selection;
    }
}

TEST_F(LogSettings, OrdinaryHostSharesOneLogUnlessSplit) {
    const LogNames names = Log_MakeNames(L"Device.dll", L"My Host.exe", 10, 77);
    EXPECT_EQ(names.process, L"My_Host.exe");
    EXPECT_EQ(names.module, L"10_Device.dll");

    // This setting concerns the server host alone, so the ordinary host keeps its shared name
    // until log.split_app_logs is set as well.
    m_registry.Set(kKey, L"log.split_vantrel_logs", L"true");
    EXPECT_EQ(Log_Name(names), L"10_My_Host.exe");
    m_registry.SetDword(kKey, L"log.split_app_logs", 1);
    EXPECT_EQ(Log_Name(names), L"10_Device.dll");
}

TEST_F(LogSettings, ServerHostIsNamedAfterItsParent) {
    const LogNames names = Log_MakeNames(L"Device.dll", L"VantrelHost.exe", 10, 77);
    // For the server host the process id goes into the process name, behind the parent's id, and
    // not in front of the module. A parent id of 0 leaves the bare host name.
    EXPECT_EQ(names.module, L"Device.dll");
    EXPECT_EQ(Log_MakeNames(L"Device.dll", L"VantrelHost.exe", 10, 0).process, L"VantrelHost.exe");

    m_registry.Set(kKey, L"log.split_app_logs", L"true");
    EXPECT_EQ(Log_Name(names), L"77_VantrelHost.exe_10");
    m_registry.Set(kKey, L"log.split_vantrel_logs", L"on");
    EXPECT_EQ(Log_Name(names), L"77_VantrelHost.exe_10_Device.dll");
}

TEST_F(LogSettings, OptionsHaveDefaults) {
    EXPECT_EQ(Log_OptionsText(L"name"),
              L"/P7.Pool=16384 /P7.Trc.Verb=0 /P7.FileName=name /P7.Roll=100mb /P7.Files=10"
              L" /P7.Sink=FileTxt /P7.Format=\"[%tm] %mn %ti %lv {%fs:%fl::%fn}: %ms\"");
}

TEST_F(LogSettings, OptionsFollowTheSettings) {
    // Numbers lose their fraction, and percents count as hundredths: 50% is 0.5 and gives 0, while
    // 200% gives 2. Values too large for an int stop at 2147483647, and 600 digits are cut to 501.
    // A path gets one pair of quotes whether or not it came with its own.
    const struct {
        const wchar_t* name;
        std::wstring value;
        std::wstring option;
    } cases[] = {
        {L"log.verbosity", L"3.9", L" /P7.Trc.Verb=3 "},
        {L"log.verbosity", L"50%", L" /P7.Trc.Verb=0 "},
        {L"log.pool", L"200%", L"/P7.Pool=2 "},
        {L"log.pool", L"1e30", L"/P7.Pool=2147483647 "},
        {L"log.roll", L"10hr", L" /P7.Roll=10hr "},
        {L"log.files", L"3", L" /P7.Files=3 "},
        {L"log.path", L"C:\\My Logs", L" /P7.Dir=\"C:\\My Logs\" /P7.FileName="},
        {L"log.path", L"\"C:\\My Logs\"", L" /P7.Dir=\"C:\\My Logs\" /P7.FileName="},
        {L"log.roll", std::wstring(600, L'9'), L" /P7.Roll=" + std::wstring(501, L'9') + L" /P7.Files="},
    };
    // Values stay stored from case to case, so a later option string also holds the earlier
    // settings.
    for (const auto& [name, value, option] : cases) {
        m_registry.Set(kKey, name, value);
        EXPECT_PRED_FORMAT2(testing::IsSubstring, option, Log_OptionsText(L"name"));
    }
    // The long roll value is still stored, and together they pass the limit of 1023 characters for
    // the whole string.
    m_registry.Set(kKey, L"log.files", std::wstring(600, L'9'));
    EXPECT_EQ(Log_OptionsText(L"name").size(), 1023U);
}

}  // namespace
}  // namespace kx
