#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "aja/board_setting.h"
#include "base/format.h"
#include "base/text.h"
#include "support/barrier.h"
#include "support/other_process.h"

#include <ntv2sim/rig.h>

namespace kx {
namespace {

constexpr ULWord kFound = 1;
constexpr ULWord kWanted = 2;

// The setting stands for any of the board's; this one keeps its value here rather than on a board.
class SharedSettings : public testing::Test {
protected:
    SharedSettings() { m_rig.AddBoard(DEVICE_ID_CORVID88, Narrow(m_boardName)); }

    // One started channel. Like a start, it holds its channel.
    struct User {
        User(const BoardChannel& _board, BoardSetting _setting, const Setting<ULWord>& _access)
            : channel(AJALocker::LockChannel(_board.name)), setting(_board, _setting, _access, kWanted) {}

        CAutoObj<AJALocker> channel;
        SharedSetting setting;
    };
    std::unique_ptr<User> Start(NTV2Channel _channel, BoardSetting _setting = BoardSetting::TaskMode) {
        return Start(m_boards.at(_channel), _setting, m_value);
    }
    std::unique_ptr<User> Start(const BoardChannel& _board, BoardSetting _setting, std::atomic<ULWord>& _value) {
        const Setting<ULWord> access{[&_value](CNTV2Card&, ULWord& _read) {
                                         _read = _value.load();
                                         return true;
                                     },
                                     [this, &_value](CNTV2Card&, ULWord _written) {
                                         _value = _written;
                                         ++m_writes;
                                         return true;
                                     }};
        auto user = std::make_unique<User>(_board, _setting, access);
        EXPECT_TRUE(user->channel);
        return user;
    }

    // Named objects are shared with the tests that run beside this one.
    const std::wstring m_boardName = Format(L"Settings %lu - 0", GetCurrentProcessId());
    ntv2sim::Rig m_rig;
    CNTV2Card m_card{0};
    const std::vector<BoardChannel> m_boards = [this] {
        std::vector<BoardChannel> boards;
        for (int index = 0; index < 4; ++index) {
            const auto channel = static_cast<NTV2Channel>(index);
            const std::wstring name = Format(L"AJA %ws Ch %d", m_boardName, index + 1);
            boards.push_back({m_card, DEVICE_ID_CORVID88, ChannelName{name, m_boardName, 0, channel}});
        }
        return boards;
    }();
    std::atomic<ULWord> m_value = kFound;
    std::atomic<int> m_writes = 0;
};

TEST_F(SharedSettings, LastUserOfAnyLivingProcessPutsTheFirstUsersValueBack) {
    for (const bool firstStopsFirst : {true, false}) {
        std::unique_ptr<User> first = Start(NTV2_CHANNEL1);
        EXPECT_EQ(m_value, kWanted);
        std::unique_ptr<User> second = Start(NTV2_CHANNEL2);
        (firstStopsFirst ? first : second).reset();
        EXPECT_EQ(m_value, kWanted);
        (firstStopsFirst ? second : first).reset();
        EXPECT_EQ(m_value, kFound);
    }

    // Holds the record open, as any user of another setting would.
    const std::unique_ptr<User> bystander = Start(NTV2_CHANNEL4, BoardSetting::HdmiRasterMode);
    test::OtherProcess holder(Format(L"lock_holder.exe setting \"%ws\"", m_boardName));
    ASSERT_TRUE(holder.Holds());
    Start(NTV2_CHANNEL2).reset();
    EXPECT_EQ(m_value, kWanted);
    // Whoever comes after a user that died is the last, and puts back what that one found.
    holder.Kill();
    Start(NTV2_CHANNEL2).reset();
    EXPECT_EQ(m_value, ULWord{NTV2_DISABLE_TASKS});
}

// Like their channels' locks, from the second on.
TEST_F(SharedSettings, TwoBoardsOfOneNameKeepTheirOwn) {
    const std::wstring name = Format(L"AJA %ws Ch 1 (2)", m_boardName);
    const BoardChannel other{m_card, DEVICE_ID_CORVID88, ChannelName{name, m_boardName, 1, NTV2_CHANNEL1}};
    std::atomic<ULWord> otherValue = kFound;
    std::unique_ptr<User> onThis = Start(NTV2_CHANNEL1);
    std::unique_ptr<User> onOther = Start(other, BoardSetting::TaskMode, otherValue);
    onThis.reset();
    EXPECT_EQ(m_value, kFound);
    EXPECT_EQ(otherValue, kWanted);
    onOther.reset();
    EXPECT_EQ(otherValue, kFound);
}

TEST_F(SharedSettings, TwoStopsAtOncePutTheValueBackOnce) {
    constexpr int kRounds = 200;
    test::Barrier together(2);
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<User> first = Start(NTV2_CHANNEL1);
        std::unique_ptr<User> second = Start(NTV2_CHANNEL2);
        m_writes = 0;
        std::thread other([&] {
            together.ArriveAndWait();
            first.reset();
        });
        together.ArriveAndWait();
        second.reset();
        other.join();
        ASSERT_EQ(m_value, kFound) << "round " << round;
        ASSERT_EQ(m_writes, 1) << "round " << round;
    }
}

// A process that this one may not open, such as one that runs elevated, still relies on what it took.
TEST(ProcessLife, OneThatMayNotBeOpenedLives) {
    test::OtherProcess other(L"lock_holder.exe mutex \"" + Format(L"Life %lu", GetCurrentProcessId()) + L"\"");
    ASSERT_TRUE(other.Holds());
    const CSmartHandle living(OpenProcess(SYNCHRONIZE, FALSE, other.Id()));
    ASSERT_TRUE(living);
    EXPECT_TRUE(LivesAsOpened(living.Get(), ERROR_SUCCESS));
    EXPECT_TRUE(LivesAsOpened(nullptr, ERROR_ACCESS_DENIED));
    EXPECT_FALSE(LivesAsOpened(nullptr, ERROR_INVALID_PARAMETER));  // no such process
    other.LetGo();
    EXPECT_FALSE(LivesAsOpened(living.Get(), ERROR_SUCCESS));
}

}  // namespace
}  // namespace kx
