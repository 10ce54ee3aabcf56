/*
 * Drives the process-wide logger and the assertion macro, then reads the written log files back to
 * compare lines, levels, places and modules. The usual course is to change settings, start the
 * logger, log, stop it and parse the files. Some tests leave the logger running with a short watch
 * interval and change settings under it, waiting for the text that shows the change took effect.
 * Others open the log library directly beside the logger, to see how two users share one channel.
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include <thread>

#include "log/log_library.h"
#include "log/settings.h"
#include "support/open_log.h"

namespace kx {
namespace {

constexpr const wchar_t* kLibrary = L"Quintara.QNLog.x64.dll";
constexpr DWORD kFastWatchMs = 1;

class Logger : public testing::Test {
protected:
    // The logger is a singleton that outlives the fixture. Stopping it here also covers a test
    // that an ASSERT ended early, and it happens before m_log is destroyed.
    void TearDown() override { m_logger.Stop(); }

    MLog_P7_ST& m_logger = MLog_P7_ST::Instance();
    test::LogFiles m_log;
};

TEST_F(Logger, LinesStandBetweenTheHeadAndTheCloseLine) {
    m_logger.Start();
    // This must stay directly above the log call, since the call's line number is computed as one
    // more than this one.
    const int number = __LINE__ + 1;
    KX_LOG(kLogWarning, L"%ws %s %hs %I64d %.2f", L"\u00e9", L"wide", "narrow", 1LL << 40, 29.97);
    m_logger.Stop();
    // The log is already stopped, so this must not become a fourth line.
    KX_LOG(kLogError, L"too late");

    const auto lines = m_log.Lines();
    ASSERT_EQ(lines.size(), 3U) << m_log.Text();
    EXPECT_TRUE(lines[0].message.starts_with("Log is open, cut here "));
    // The head is the module's own text, laid out in lines.
    EXPECT_NE(lines[0].message.find("\r\n\r\nSYSTEM INFORMATION SECTION:\r\n"), std::string::npos) << lines[0].message;
    EXPECT_EQ(lines[0].function, "MLog_P7_ST::Init");
    EXPECT_EQ(lines[0].level, 2);

    // U+00E9 comes out as the two UTF-8 bytes C3 A9, and 1 << 40 is 1099511627776, which would not
    // survive a cut to 32 bits.
    EXPECT_EQ(lines[1].message, "\xC3\xA9 wide narrow 1099511627776 29.97");
    EXPECT_EQ(lines[1].level, 3);
    EXPECT_EQ(lines[1].file, "logger_test.cpp");
    EXPECT_EQ(lines[1].number, number);
    EXPECT_EQ(lines[1].function, __FUNCTION__);
    EXPECT_TRUE(lines[1].module.starts_with(std::to_string(GetCurrentProcessId()) + '_'));

    EXPECT_EQ(lines[2].message, "Log is close. Cut here " + std::string(78, '-'));
    EXPECT_EQ(lines[2].level, 2);
    // Stopping also has to unload the log library, not just close the file.
    EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
}

std::string Repeated(const std::string& _text, size_t _times) {
    std::string repeated;
    for (size_t i = 0; i < _times; ++i) repeated += _text;
    return repeated;
}

// A caption's null pair, a name or a host's text may hold any character; the file must stay one that grep reads.
TEST_F(Logger, EveryLineIsTextWhateverItsArgumentsHold) {
    // Long texts check that escaping loses nothing: the first case has its control character after
    // 1500 others, and 400 control characters grow to 1600 because an escape takes four.
    const std::wstring filler(1500, L'x');
    const struct {
        std::wstring text;
        std::string message;
    } kCases[] = {
        {L"a\x01z\x1B[0m\x7F\x85\x9F\xA0\u00e9", "a\\x01z\\x1B[0m\\x7F\\x85\\x9F\xC2\xA0\xC3\xA9"},
        {L"tab\tand\r\nlines", "tab\\x09and\\x0D\\x0Alines"},
        {filler + L'\x02', std::string(1500, 'x') + "\\x02"},
        {std::wstring(400, L'\x03'), Repeated("\\x03", 400)},
    };
    m_logger.Start();
    KX_LOG(kLogTrace, L"pair=[%hc,%hc] %wc", 0, 'A', L'\0');
    // A format that ends in a line break of its own keeps that one, and no argument's.
    for (const auto& test : kCases) {
        KX_LOG(kLogTrace, L"text=%ws", test.text.c_str());
        KX_LOG(kLogTrace, L"text=%ws\n", test.text.c_str());
    }
    m_logger.Stop();

    EXPECT_EQ(m_log.FirstNonText(), std::string::npos) << testing::PrintToString(m_log.Text());
    const auto lines = m_log.Lines();
    // Four cases write two lines apiece, and the head, the pair line and the close line make three
    // more, 11 in all. Case i therefore stands at 2i + 2 and 2i + 3.
    ASSERT_EQ(lines.size(), 2 * std::size(kCases) + 3) << m_log.Text();
    EXPECT_EQ(lines[1].message, "pair=[\\x00,A] \\x00");
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(lines[2 * i + 2].message, "text=" + kCases[i].message);
        EXPECT_EQ(lines[2 * i + 3].message, "text=" + kCases[i].message + "\n");
    }
}

TEST_F(Logger, UnselectedModuleWritesNothingAndEvaluatesNoArgument) {
    m_log.Set(L"log.modules", L"another");
    m_logger.Start();
    int evaluated = 0;
    // The macro has to test the selection before it touches its arguments, so the increment must
    // not run.
    KX_LOG(kLogError, L"%d", ++evaluated);

    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(_ASSERT_IMPL::__AssertEx(false, "file", 1, "x"), AssertResult::NotReported);
    EXPECT_TRUE(m_log.Files().empty());
}

TEST_F(Logger, WatcherClosesAndReopensTheLogWhileOthersWrite) {
    m_log.Set(L"log.verbosity", L"2");
    m_logger.Start(kFastWatchMs);
    // These lines lie below the verbosity of 2 and leave no trace in the file. Their purpose is to
    // have calls under way while the watcher closes and reopens the log.
    const std::jthread writer([](const std::stop_token& _stop) {
        while (!_stop.stop_requested()) {
            KX_LOG(kLogTrace, L"filtered");
        }
    });
    // Start has already opened the log once, so round n waits for close number n and open number n
    // + 1. Waiting for both keeps a quick pair of changes from passing unnoticed between two
    // looks.
    for (size_t round = 1; round <= 3; ++round) {
        m_log.Set(L"log.modules", L"");
        ASSERT_TRUE(m_log.WaitFor("Log is close", round));
        KX_LOG(kLogError, L"while closed");
        m_log.Set(L"log.modules", L"all");
        ASSERT_TRUE(m_log.WaitFor("Log is open", round + 1));
    }
    m_logger.Stop();
    // Four opens and four closes make 8 lines: one open from Start, three of each from the rounds,
    // and the last close from Stop.
    EXPECT_EQ(m_log.Lines().size(), 8U) << m_log.Text();
}

TEST_F(Logger, LogThatCouldNotOpenIsTriedAgain) {
    const std::wstring folder = Log_ReadSetting(L"log.path");
    // Windows allows no '|' in a file name, so this folder cannot be created.
    m_log.Set(L"log.path", folder + L"\\no|such");
    m_logger.Start(kFastWatchMs);
    EXPECT_FALSE(m_logger.IsOpen());

    m_log.Set(L"log.path", folder);
    EXPECT_TRUE(m_log.WaitFor("Log is open"));
}

TEST_F(Logger, ModulesOfOneProcessShareTheChannelAndTheLastOneClosesIt) {
    const LogLibrary library;
    const LogNames names = Log_OwnNames();
    // The channel name must be built as the logger builds it, or the null checks at the end would
    // pass for a channel that nobody had opened.
    const std::wstring channel = L"TraceCH_" + Log_Name(names);
    auto other = TraceRecord::Open(library.EntryPoints(), {L"other.dll", names.process, names.processId});
    ASSERT_NE(other, nullptr);

    const test::TempFolder unused;
    // The path changes after the channel is open. The logger joins that channel, so its line must
    // still land in the first folder.
    m_log.Set(L"log.path", unused.Path().wstring());
    m_logger.Start();
    KX_LOG(kLogTrace, L"ours");
    m_logger.Stop();
    // The logger has let go by now, but the other user still holds the channel and can write to
    // it.
    other->Add(kLogTrace, 1, "file", "function", L"theirs");
    other.reset();

    EXPECT_TRUE(m_log.Contains("ours"));
    EXPECT_EQ(m_log.Lines("theirs").at(0).module, "other.dll");
    EXPECT_EQ(library.EntryPoints().traceGetShared(channel.c_str()), nullptr);
    EXPECT_EQ(library.EntryPoints().clientGetShared(channel.c_str()), nullptr);
}

TEST_F(Logger, LibraryBesideTheRuntimeComesFirstAndMustBeComplete) {
    const test::TempFolder folder;
    const test::PrivateRegistry classes(HKEY_CLASSES_ROOT);
    // The test does not create the registered runtime file, as its folder is what counts.
    classes.Set(L"CLSID\\{4F365177-473F-4ad5-A5C2-428FE0C8E03E}\\InprocServer32", nullptr,
                (folder.Path() / L"Quintara.Runtime.dll").wstring());
    EXPECT_TRUE(LogLibrary().HasEntryPoints()) << "with none there, the one beside the program is taken";

    // Once a library lies in that folder it is the one taken. Lacking entry points, it leaves the
    // log closed, with no return to the complete one beside the program.
    std::filesystem::copy_file(L"incomplete_log_library.dll", folder.Path() / kLibrary);
    m_logger.Start();
    EXPECT_FALSE(m_logger.IsOpen());
    EXPECT_TRUE(m_log.Files().empty());
    m_logger.Stop();
}

TEST_F(Logger, FilesRollOverAndTheOldestAreDeleted) {
    m_log.Set(L"log.roll", L"1mb");
    m_log.Set(L"log.files", L"2");
    m_logger.Start();
    const std::wstring filler(600'000, L'x');
    for (int line = 1; line <= 5; ++line) {
        KX_LOG(kLogTrace, L"line %d %s", line, filler.c_str());
    }

    EXPECT_EQ(m_log.Files().size(), 2U);
    const auto lines = m_log.Lines();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_TRUE(lines.front().message.starts_with("line 3 "));
    EXPECT_TRUE(lines.back().message.starts_with("line 5 "));
}

TEST(Assertion, ReportNamesThePlaceTheConditionAndTheLastError) {
    const test::OpenLog log;
    int evaluated = 0;
    // The macro evaluates its condition once and returns its value. With evaluated at 1, the later
    // test for an even number fails without changing it.
    EXPECT_TRUE(KX_ASSERT(++evaluated == 1));
    SetLastError(ERROR_ACCESS_DENIED);
    KX_LOG(kLogTrace, L"A line leaves the last error alone");
    const int number = __LINE__ + 1;
    const bool holds = KX_ASSERT(evaluated % 2 == 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_FALSE(holds);

    const auto reports = log.Lines("###Err###");
    ASSERT_EQ(reports.size(), 1U) << log.Text();
    EXPECT_EQ(reports[0].level, 4);
    EXPECT_EQ(reports[0].function, "_ASSERT_IMPL::__AssertEx");
    const std::string& report = reports[0].message;
    EXPECT_TRUE(report.starts_with("###Err###\n" __FILE__ "(" + std::to_string(number) +
                                   "): ASSERT( \"evaluated % 2 == 0\" )\nGetLastError()=0x00000005 (5)\nAccess "))
        << report;
    EXPECT_TRUE(report.ends_with("denied.\n")) << report;
}

TEST(Assertion, ReportTakesItsOwnTextAndAnyErrorCode) {
    const test::OpenLog log;
    // Bit 29 marks codes that applications define, for which Windows has no text. The report must
    // still be written, with the code as its last line.
    SetLastError(0x2000'1234);
    KX_ASSERT_TEXT(false, "nBlock > 0");
    EXPECT_TRUE(log.Contains("ASSERT( \"nBlock > 0\" )\nGetLastError()=0x20001234 (536875572)\n")) << log.Text();

    // The decimal form is signed, so a failed HRESULT shows as a negative number.
    SetLastError(0x8004'0227);
    KX_ASSERT(false);
    const std::string report = log.Lines("0x80040227 (-2147220953)\n").at(0).message;
    EXPECT_FALSE(report.ends_with(")\n")) << "DirectShow's text should follow";
}

}  // namespace
}  // namespace kx
