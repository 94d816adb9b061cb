// The service host's rules that hold outside the service control manager: status
// reports, the build-tree rule for the served program's directory, and refusals.
#include <gtest/gtest.h>

#include <string>

#include "osystest.h"
#include "service/ntservice.h"

namespace {

class PROBESERVICE : public NTSERVICE {
public:
    int Runs = 0;
    PROBESERVICE() : NTSERVICE(GetModuleHandleA(nullptr), "ArvexProbeService", 5) {}
    void Run() override { Runs++; }
};

TEST(NtService, StatusRecordAndStoppedOnce)
{
    PROBESERVICE s;
    EXPECT_EQ(s.Status.dwServiceType, 0x10u);
    EXPECT_EQ(s.Status.dwCurrentState, (DWORD)SERVICE_STOPPED);
    EXPECT_EQ(s.Status.dwControlsAccepted, 5u);
    EXPECT_FALSE(s.StopReported);

    s.SetStatus(SERVICE_START_PENDING);
    s.SetStatus(SERVICE_RUNNING);
    EXPECT_EQ(s.Status.dwCurrentState, (DWORD)SERVICE_RUNNING);
    EXPECT_FALSE(s.StopReported);
    s.SetStatus(SERVICE_STOPPED);
    EXPECT_TRUE(s.StopReported);
    EXPECT_EQ(s.Status.dwServiceSpecificExitCode, 1u);
    // A late stop-pending from the control handler must not follow "stopped".
    s.SetStatus(SERVICE_STOP_PENDING);
    EXPECT_EQ(s.Status.dwCurrentState, (DWORD)SERVICE_STOPPED);
    EXPECT_EQ(s.Status.dwCheckPoint, 0u);
    EXPECT_EQ(s.Status.dwWaitHint, 0u);
}

TEST(NtService, OutsideTheServiceControlManager)
{
    // The dispatcher itself is left to the black-box test (exit code 4 of a manual
    // start): Wine's dispatcher connects to the control pipe of the service started
    // last, which may be another test's service starting at that moment.
    PROBESERVICE s;
    EXPECT_FALSE(s.IsInstalled(nullptr));
    EXPECT_FALSE(s.IsInstalled("ArvexNoSuchService"));
    EXPECT_FALSE(s.Delete());
    // Without the dispatcher no handler can be registered: nothing runs, nothing is reported.
    NTSERVICE::ServiceMain(0, nullptr);
    EXPECT_EQ(s.Runs, 0);
    EXPECT_FALSE(s.StopReported);
}

TEST(NtService, AppServiceRefusesTextsThatDoNotFit)
{
    struct Case {
        size_t ExeLength, ClassLength;
        bool Fits;
    };
    const Case cases[] = {{259, 5, true}, {260, 5, false}, {4, 259, true}, {4, 260, false}};
    for (const Case &c : cases) {
        std::string exe(c.ExeLength, 'e'), cls = "Arvex" + std::string(c.ClassLength - 5, 'c');
        APPSERVICE s(GetModuleHandleA(nullptr), "ArvexProbeService", cls.c_str(), exe.c_str());
        EXPECT_EQ(s.Fits() != FALSE, c.Fits) << c.ExeLength << "/" << c.ClassLength;
        if (c.Fits) {
            EXPECT_STREQ(s.AppExe, exe.c_str());
            EXPECT_STREQ(s.AppWinClass, cls.c_str());
        } else {
            // Refused: Run returns at once and OnStop posts nothing.
            s.Run();
            s.OnStop();
        }
    }
}

TEST(NtService, ServedWorkingDirectory)
{
    ScratchDir tree;
    tree.MakeDir("Src");
    tree.WriteFile("Src\\main.cpp", "");
    tree.MakeDir("Plain");
    struct Case {
        const char *Dir, *Expect;
    };
    const Case cases[] = {
        {"Src\\Release", "Src"},          {"Src\\Debug", "Src"},
        {"Src\\release", "Src"},          {"Src\\DEBUG", "Src"},
        {"Src\\Release2", "Src\\Release2"}, {"Src\\Debug2", "Src\\Debug2"},
        {"Src\\Bin", "Src\\Bin"},         {"Plain\\Release", "Plain\\Release"},
    };
    for (const Case &c : cases) {
        tree.MakeDir(c.Dir);
        EXPECT_STREQ(ServedWorkingDirectory(STRING((tree / c.Dir).c_str())).Buffer, (tree / c.Expect).c_str())
            << c.Dir;
    }
}

}  // namespace
