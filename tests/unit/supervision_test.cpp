// service's supervision settings and when it restarts the served program.
#include <gtest/gtest.h>

#include <string>

#include "service/supervision.h"

namespace {

// The text form of a configuration with these keys.
STRING Config(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    std::string text;
    for (const auto &kv : pairs)
        text += std::string(kv.first) + "=" + kv.second + "\r\n";
    return STRING(text.c_str());
}

TEST(Supervision, WithoutKeysEverythingStaysOff)
{
    STRINGARRAY empty;
    const char *wrong = "x";
    SUPERVISION s = ReadSupervision(empty, &wrong);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_FALSE(s.Restart);
    EXPECT_FALSE(s.Recovery);
    EXPECT_EQ(s.StopTimeout, 0);
}

TEST(Supervision, KeysAreReadAndBadValuesKeepTheDefaultAndAreNamed)
{
    struct {
        const char *key, *value;
        bool accepted;
    } cases[] = {
        {"RestartOnExit", "1", true},   {"RestartOnExit", "2", false}, {"RestartOnExit", "yes", false},
        {"RestartDelay", " 7 ", true},  {"RestartDelay", "-1", false}, {"RestartDelay", "7s", false},
        {"RestartsPerHour", "0", false}, {"RestartsPerHour", "60", true}, {"StopTimeout", "3601", false},
        {"StopTimeout", "", false},     {"Recovery", "0", true},       {"RecoveryDelay", "86400", true},
    };
    for (const auto &c : cases) {
        STRINGARRAY table(Config({{c.key, c.value}}));
        const char *wrong = nullptr;
        ReadSupervision(table, &wrong);
        if (c.accepted)
            EXPECT_EQ(wrong, nullptr) << c.key << "=" << c.value << " blamed " << wrong;
        else
            EXPECT_STREQ(wrong, c.key) << c.key << "=" << c.value;
    }
    STRINGARRAY table(Config({{"restartonexit", "1"}, {"RestartDelay", "3"}, {"RestartDelayMax", "1"},
                              {"StopTimeout", "12"}, {"Recovery", "1"}, {"RecoveryDelay", "30"}}));
    SUPERVISION s = ReadSupervision(table, nullptr);
    EXPECT_TRUE(s.Restart);
    EXPECT_EQ(s.RestartDelay, 3);
    EXPECT_EQ(s.RestartDelayMax, 3) << "a maximum below the first delay is raised to it";
    EXPECT_EQ(s.StopTimeout, 12);
    EXPECT_TRUE(s.Recovery);
    EXPECT_EQ(s.RecoveryDelay, 30);
}

TEST(RestartPolicy, DelayDoublesUpToTheMaximumAndTheHourlyLimitHolds)
{
    SUPERVISION s;
    s.Restart = TRUE;
    s.RestartDelay = 2;
    s.RestartDelayMax = 10;
    s.RestartsPerHour = 5;
    RESTARTPOLICY policy(s);
    const int expected[] = {2, 4, 8, 10, 10, -1, -1};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(policy.NextDelay(1000 + i * 60), expected[i]) << "restart " << i;
    EXPECT_EQ(policy.RecentRestarts(1000 + 6 * 60), 5) << "refused restarts are not counted";
    // An hour after the first restart it no longer counts: one restart is allowed again,
    // with the delay of the four that still count.
    EXPECT_EQ(policy.NextDelay(1000 + 3600), 10);
    EXPECT_EQ(policy.NextDelay(1000 + 3601), -1);
    // Once all have aged out the delay starts small again.
    EXPECT_EQ(policy.NextDelay(1000 + 3 * 3600), 2);
}

TEST(RestartPolicy, ZeroDelayRestartsAtOnce)
{
    SUPERVISION s;
    s.RestartDelay = 0;
    s.RestartDelayMax = 0;
    s.RestartsPerHour = 3;
    RESTARTPOLICY policy(s);
    EXPECT_EQ(policy.NextDelay(0), 0);
    EXPECT_EQ(policy.NextDelay(0), 0);
    EXPECT_EQ(policy.NextDelay(0), 0);
    EXPECT_EQ(policy.NextDelay(0), -1);
}

}  // namespace
