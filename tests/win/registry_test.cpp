// REGISTRY and SetAutostart on Wine's real registry. Every test works below a key of
// its own (Software\Arvex\CorvidTest-<pid>) and removes it afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corvid/os/registry.h"
#include "osystest.h"

namespace {

std::string Str(const STRING &s) { return s.IsNull() ? "<null>" : std::string(s.Buffer, s.StrLen); }

void DeleteKeyTree(HKEY root, const std::string &path)
{
    HKEY hk;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &hk) != ERROR_SUCCESS)
        return;
    char name[256];
    DWORD len = sizeof(name);
    while (RegEnumKeyExA(hk, 0, name, &len, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) {
        DeleteKeyTree(hk, name);
        len = sizeof(name);
    }
    RegCloseKey(hk);
    RegDeleteKeyA(root, path.c_str());
}

bool KeyExists(HKEY root, const std::string &path)
{
    HKEY hk;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &hk) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hk);
    return true;
}

// The raw value as the system holds it: type and bytes.
bool RawValue(HKEY root, const std::string &path, const char *value, DWORD *type, std::string *data)
{
    HKEY hk;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &hk) != ERROR_SUCCESS)
        return false;
    char buf[16384];
    DWORD size = sizeof(buf);
    LONG rc = RegQueryValueExA(hk, value, NULL, type, (BYTE *)buf, &size);
    RegCloseKey(hk);
    if (rc != ERROR_SUCCESS)
        return false;
    data->assign(buf, size);
    return true;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        Name = "CorvidTest-" + std::to_string(GetCurrentProcessId());
        Path = "Software\\Arvex\\" + Name;
        MakerKeyExisted[0] = KeyExists(HKEY_LOCAL_MACHINE, "Software\\Arvex");
        MakerKeyExisted[1] = KeyExists(HKEY_CURRENT_USER, "Software\\Arvex");
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &Root, NULL),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(Root);
        DeleteKeyTree(HKEY_CURRENT_USER, Path);
        // The maker's key goes too when a test made it (only possible while empty).
        if (!MakerKeyExisted[0])
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Arvex");
        if (!MakerKeyExisted[1])
            RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Arvex");
    }
    // A REGISTRY on a subkey of the test's own key.
    std::string Sub(const char *name) const { return Path + "\\" + name; }

    std::string Name, Path;
    HKEY Root = NULL;
    bool MakerKeyExisted[2] = {true, true};
};

TEST_F(Registry, KeyPathsAndThePartnerRule)
{
    const struct {
        const char *Name;
        const char *Root;
        const char *Expected;  // below the test's own key
    } cases[] = {
        {"Hollowgate Pro", "Software\\Arvex\\", "Software\\Dravo\\Hollowgate Pro"},
        {"hollowgate pro", "SOFTWARE\\ARVEX", "Software\\Dravo\\hollowgate pro"},
        {"HollowgateX", "software\\arvex\\", "Software\\Dravo\\HollowgateX"},
        {"Hollowgate Pro", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hollowgate Pro"},
        {"Hollowgat", "Software\\Arvex\\", "Software\\Arvex\\Hollowgat"},
        {"Hollowgate Pro", "Software\\Arvex\\Sub", "Software\\Arvex\\Sub\\Hollowgate Pro"},
        {"Product", "Software\\Arvex", "Software\\Arvex\\Product"},
        {nullptr, "Software\\Plain", "Software\\Plain"},
    };
    for (const auto &c : cases) {
        {
            REGISTRY reg(c.Name, c.Root, (uintptr_t)Root);
            ASSERT_NE(reg.hkApp, nullptr) << c.Expected;
            EXPECT_TRUE(reg.Write("Marker", "here"));
        }
        DWORD type;
        std::string data;
        EXPECT_TRUE(RawValue(Root, c.Expected, "Marker", &type, &data)) << c.Expected;
        DeleteKeyTree(Root, "Software");
    }
}

TEST_F(Registry, BothRoots)
{
    for (uintptr_t selector : {0u, 1u}) {
        HKEY root = selector == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        {
            REGISTRY reg(Name.c_str(), "Software\\Arvex\\", selector);
            ASSERT_NE(reg.hkApp, nullptr);
            EXPECT_TRUE(reg.Write("Root", selector ? "user" : "machine"));
        }
        DWORD type = 0;
        std::string data;
        EXPECT_TRUE(RawValue(root, Path, "Root", &type, &data));
        EXPECT_EQ(data, std::string(selector ? "user" : "machine") + '\0');
        if (selector == 0)
            DeleteKeyTree(HKEY_LOCAL_MACHINE, Path);
    }
}

TEST_F(Registry, StringValuesRoundTrip)
{
    const std::string longest(8191, 'x');  // with its NUL exactly the 8192-byte buffer
    const struct {
        const char *Value;
        std::string Text;
    } cases[] = {
        {"Abc", "abc"}, {"Empty", ""}, {"Spaces", "  two words  "}, {"Path", "C:\\Program Files\\App\\"},
        {"Longest", longest},
    };
    REGISTRY reg(nullptr, Path.c_str(), 1);
    for (const auto &c : cases) {
        EXPECT_TRUE(reg.Write(c.Value, c.Text.c_str())) << c.Value;
        DWORD type = 0;
        std::string raw;
        ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, Path, c.Value, &type, &raw));
        EXPECT_EQ(type, (DWORD)REG_SZ);
        EXPECT_EQ(raw, c.Text + '\0') << c.Value;
        STRING back = reg.Read(c.Value);
        ASSERT_FALSE(back.IsNull()) << c.Value;
        EXPECT_EQ(Str(back), c.Text) << c.Value;
    }
}

TEST_F(Registry, ReadsIntoAString)
{
    const struct {
        const char *Value;
        DWORD Type;
        std::string Stored;
        std::string Expected;
    } cases[] = {
        {"Binary", REG_BINARY, std::string("\0\1\0\xff", 4), std::string("\0\1\0\xff", 4)},
        {"BinaryEndsInNul", REG_BINARY, std::string("ab\0", 3), std::string("ab\0", 3)},
        {"Unterminated", REG_SZ, "abc", "abc"},
        {"JustNul", REG_SZ, std::string("\0", 1), ""},
        {"NoBytes", REG_SZ, "", ""},
        {"Expand", REG_EXPAND_SZ, std::string("%x%\0", 4), std::string("%x%\0", 4)},
        {"Dword", REG_DWORD, std::string("\x2a\0\0\0", 4), std::string("\x2a\0\0\0", 4)},
        {"TooLong", REG_SZ, std::string(8192, 'y') + '\0', "<null>"},
    };
    for (const auto &c : cases)
        ASSERT_EQ(RegSetValueExA(Root, c.Value, 0, c.Type, (const BYTE *)c.Stored.data(), (DWORD)c.Stored.size()),
                  ERROR_SUCCESS);
    REGISTRY reg(Name.c_str(), "Software\\Arvex", 1);
    for (const auto &c : cases)
        EXPECT_EQ(Str(reg.Read(c.Value)), c.Expected) << c.Value;
    EXPECT_TRUE(reg.Read("Missing").IsNull());
}

TEST_F(Registry, BinaryAndRawReads)
{
    REGISTRY reg(Name.c_str(), "Software\\Arvex\\", 1);
    const unsigned char bytes[] = {0x10, 0x00, 0x00, 0x80};
    EXPECT_TRUE(reg.Write("Window", bytes, 4));
    DWORD type = 0;
    std::string raw;
    ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, Path, "Window", &type, &raw));
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(raw, std::string((const char *)bytes, 4));

    unsigned char buf[16] = {0};
    int count = sizeof(buf);
    EXPECT_TRUE(reg.Read("Window", buf, &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(memcmp(buf, bytes, 4), 0);

    count = 3;  // too small for the value
    EXPECT_FALSE(reg.Read("Window", buf, &count));
    EXPECT_EQ(count, 0);
    count = sizeof(buf);
    EXPECT_FALSE(reg.Read("Missing", buf, &count));
    EXPECT_EQ(count, 0);

    EXPECT_TRUE(reg.Write("Text", "abc"));
    count = sizeof(buf);
    EXPECT_TRUE(reg.Read("Text", buf, &count));
    EXPECT_EQ(count, 4);  // raw: the NUL is part of the value
}

TEST_F(Registry, LogLines)
{
    LogCapture log;
    REGISTRY reg(Name.c_str(), "Software\\Arvex\\", 1);
    const char bytes[] = "\1\2";
    reg.Write("Colour", "blue");
    reg.Write("Bits", bytes, 2);
    reg.Read("Colour");
    reg.Read("Missing");
    reg.Delete("NoSuchKey");
    for (const char *line : {"REGISTRY::Write String value= Colour; data=blue, error=00000000\r\n",
                             "REGISTRY::Write binary value= Bits, error=00000000\r\n",
                             "REGISTRY::Read key=Colour, ok=1, error=0\r\n",
                             "REGISTRY::Read key=Missing, ok=0, error=2\r\n",
                             "REGISTRY::delete key= NoSuchKey, error=2\r\n"})
        EXPECT_TRUE(log.Contains(line)) << line << log.Text();
}

TEST_F(Registry, DeletesOnlyLeafSubkeys)
{
    HKEY hk;
    RegCreateKeyExA(Root, "Leaf", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hk, NULL);
    RegCloseKey(hk);
    RegCreateKeyExA(Root, "Parent\\Child", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hk, NULL);
    RegCloseKey(hk);

    REGISTRY reg(Name.c_str(), "Software\\Arvex\\", 1);
    EXPECT_TRUE(reg.Delete("Leaf"));
    EXPECT_FALSE(KeyExists(Root, "Leaf"));
    EXPECT_FALSE(reg.Delete("Parent"));
    EXPECT_TRUE(KeyExists(Root, "Parent\\Child"));
    EXPECT_FALSE(reg.Delete("Missing"));
    EXPECT_FALSE(reg.Delete(""));  // never the open key itself
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, Path));
}

TEST_F(Registry, ValueNames)
{
    REGISTRY reg(Name.c_str(), "Software\\Arvex\\", 1);
    STRING names("stale");
    EXPECT_EQ(reg.ValueNames(names), 0);
    EXPECT_EQ(Str(names), "");

    reg.Write("A", "1");
    reg.Write("B", "2");
    EXPECT_EQ(reg.ValueNames(names), 2);
    EXPECT_EQ(Str(names), "A|B");

    // A name longer than the usual 256-byte buffer is still listed.
    std::string longname(300, 'L');
    reg.Write(longname.c_str(), "3");
    EXPECT_EQ(reg.ValueNames(names), 3);
    EXPECT_EQ(Str(names), "A|B|" + longname);
}

TEST_F(Registry, UnopenedKeyFailsQuietlyEverywhere)
{
    ReportRecorder reports;
    REGISTRY reg("App", "Software\\Arvex\\", 0x1234);  // not a key handle
    EXPECT_EQ(reg.hkApp, nullptr);
    ASSERT_EQ(reports.Reports.size(), 1u);
    EXPECT_EQ(reports.Reports[0].Condition, "this->hkApp!=NULL");
    EXPECT_EQ(reports.Reports[0].Info, "App/Software\\Arvex\\/4660");

    char buf[8];
    int count = sizeof(buf);
    STRING names;
    EXPECT_FALSE(reg.Write("x", "y"));
    EXPECT_FALSE(reg.Write("x", buf, 2));
    EXPECT_TRUE(reg.Read("x").IsNull());
    EXPECT_FALSE(reg.Read("x", buf, &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(reg.Delete("x"));
    EXPECT_EQ(reg.ValueNames(names), 0);
    EXPECT_EQ(reports.Reports.size(), 1u);
}

TEST_F(Registry, CloseReleasesTheKey)
{
    REGISTRY reg(Name.c_str(), "Software\\Arvex\\", 1);
    EXPECT_TRUE(reg.Write("Before", "1"));
    reg.Close();
    EXPECT_EQ(reg.hkApp, nullptr);
    EXPECT_FALSE(reg.Write("After", "2"));
    reg.Close();
}

// Values written by one process are read by another.
TEST_F(Registry, SharedWithOtherProcesses)
{
    std::string child = ProgramDirectory() + "\\win_osys_child.exe";
    std::string out;
    std::string where = "1 Software\\Arvex\\ " + Name + " ";

    REGISTRY reg(Name.c_str(), "Software\\Arvex\\", 1);
    reg.Write("FromParent", "parent text");
    EXPECT_EQ(RunProgram(child, "read " + where + "FromParent", &out), 0);
    EXPECT_EQ(out, Hex("parent text", 11) + "\r\n");

    EXPECT_EQ(RunProgram(child, "write " + where + "FromChild \"child text\"", &out), 0);
    EXPECT_EQ(Str(reg.Read("FromChild")), "child text");
    EXPECT_EQ(RunProgram(child, "writebin " + where + "ChildBits 00ff00", &out), 0);
    EXPECT_EQ(Str(reg.Read("ChildBits")), std::string("\0\xff\0", 3));

    EXPECT_EQ(RunProgram(child, "read " + where + "Missing", &out), 1);
    EXPECT_EQ(out, "NULL\r\n");
}

class Autostart : public ::testing::Test {
protected:
    void SetUp() override { Value = "CorvidTest-" + std::to_string(GetCurrentProcessId()); }
    void TearDown() override { SetAutostart(Value.c_str(), nullptr); }
    bool Stored(std::string *data)
    {
        DWORD type = 0;
        if (!RawValue(HKEY_CURRENT_USER, RUNKEY, Value.c_str(), &type, data))
            return false;
        EXPECT_EQ(type, (DWORD)REG_SZ);
        return true;
    }
    const char *RUNKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::string Value;
};

TEST_F(Autostart, SelfStoresTheProgramsPath)
{
    char self[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(NULL, self, MAX_PATH);
    for (const char *command : {"<self>", "<SELF>"}) {
        std::string data;
        EXPECT_TRUE(SetAutostart(Value.c_str(), command));
        ASSERT_TRUE(Stored(&data));
        EXPECT_EQ(data, std::string(self, n) + '\0') << command;
    }

    std::string child = ProgramDirectory() + "\\win_osys_child.exe";
    std::string data;
    EXPECT_EQ(RunProgram(child, "autostart " + Value + " <self>", nullptr), 0);
    ASSERT_TRUE(Stored(&data));
    EXPECT_EQ(data, child + '\0');
}

TEST_F(Autostart, CommandAndRemoval)
{
    std::string data;
    EXPECT_TRUE(SetAutostart(Value.c_str(), "C:\\Tools\\tray.exe /quiet"));
    ASSERT_TRUE(Stored(&data));
    EXPECT_EQ(data, std::string("C:\\Tools\\tray.exe /quiet") + '\0');

    EXPECT_TRUE(SetAutostart(Value.c_str(), nullptr));
    EXPECT_FALSE(Stored(&data));
    EXPECT_FALSE(SetAutostart(Value.c_str(), nullptr));  // nothing left to remove
}

}  // namespace
