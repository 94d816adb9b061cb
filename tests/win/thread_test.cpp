// The owning thread object: start with an argument, waits with a time-out, the handle
// closed exactly once, and a destructor that lets no thread outlive its object.
#include <gtest/gtest.h>

#include <windows.h>

#include <type_traits>

#include "corvid/os/thread.h"
#include "osystest.h"

static_assert(!std::is_copy_constructible<THREAD>::value && !std::is_copy_assignable<THREAD>::value,
              "a THREAD owns its handle");

namespace {

DWORD WINAPI SleepThenCount(void *arg)
{
    Sleep(200);
    InterlockedIncrement((LONG *)arg);
    return 0;
}

TEST(Thread, RunsTheRoutineWithItsArgumentAndKeepsItsResult)
{
    LogCapture log;
    EVENTSEM go(FALSE);
    THREADDATA w = {&go, 0, 42};
    THREAD t;
    EXPECT_EQ(t.Handle(), nullptr);
    ASSERT_TRUE(t.Start(WaitForGo, &w));
    HANDLE h = t.Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(log.Contains("OSYS::CreateThread returned ")) << log.Text();

    // Time-outs leave the thread running and the handle open.
    EXPECT_FALSE(t.Wait(0));
    EXPECT_FALSE(t.Wait(20));
    EXPECT_TRUE(t.IsRunning());
    EXPECT_TRUE(HandleIsOpen(h));
    EXPECT_EQ(t.ExitCode(), (DWORD)STILL_ACTIVE);

    go.Set();
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_EQ(w.Ran, 1);
    EXPECT_EQ(t.ExitCode(), 42u);
    EXPECT_EQ(t.Handle(), nullptr);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(HandleIsOpen(h));
    // Waiting again finds nothing to wait for and closes nothing.
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_TRUE(t.Wait(0));
}

TEST(Thread, ANewStartWaitsForThePreviousThreadToEnd)
{
    ReportRecorder reports;
    EVENTSEM go(FALSE);
    THREADDATA first = {&go, 0, 1};
    THREADDATA second = {nullptr, 0, 2};
    THREAD t;
    ASSERT_TRUE(t.Start(WaitForGo, &first));
    EXPECT_FALSE(t.Start(WaitForGo, &second));  // refused: the first runs on
    EXPECT_EQ(second.Ran, 0);
    go.Set();
    // The first has ended but was never waited for: the new start takes its place.
    while (t.IsRunning())
        Sleep(5);
    ASSERT_TRUE(t.Start(WaitForGo, &second));
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_EQ(first.Ran, 1);
    EXPECT_EQ(second.Ran, 1);
    EXPECT_EQ(t.ExitCode(), 2u);
    EXPECT_TRUE(reports.Conditions().empty());
}

TEST(Thread, TheDestructorWaitsForARunningThread)
{
    LONG done = 0;
    {
        THREAD t;
        ASSERT_TRUE(t.Start(SleepThenCount, &done));
    }
    EXPECT_EQ(done, 1);
}

TEST(Thread, ObjectsWithoutARunningThreadEndQuietly)
{
    ReportRecorder reports;
    {
        THREAD never;
        EXPECT_TRUE(never.Wait(0));
        EXPECT_FALSE(never.IsRunning());
    }
    {
        THREADDATA w = {nullptr, 0, 0};
        THREAD waited;
        ASSERT_TRUE(waited.Start(WaitForGo, &w));
        EXPECT_TRUE(waited.Wait(-1));
    }
    EXPECT_TRUE(reports.Conditions().empty());
}

TEST(Thread, ARoutineIsRequired)
{
    ReportRecorder reports;
    THREAD t;
    EXPECT_FALSE(t.Start(nullptr, nullptr));
    EXPECT_EQ(t.Handle(), nullptr);
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"routine!=NULL"});
}

}  // namespace
