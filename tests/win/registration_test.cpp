// The uninstall registration through the real registry: what an installation writes
// reads back value by value, the shortcut lists join it, and removal takes the product's
// key with its subkeys but never more than one product's key.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "setup/registration/registration.h"

namespace {

std::string KeyPath(const char *product) { return std::string(REGISTRATION::KEYPATH) + product; }

bool KeyExists(const std::string &path)
{
    HKEY hk;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hk) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hk);
    return true;
}

DWORD Number(const char *product, const char *name)
{
    HKEY hk;
    DWORD n = 0, size = sizeof(n), type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath(product).c_str(), 0, KEY_READ, &hk) == ERROR_SUCCESS) {
        RegQueryValueExA(hk, name, NULL, &type, (BYTE *)&n, &size);
        RegCloseKey(hk);
    }
    return type == REG_DWORD ? n : 0xDEADBEEF;
}

}  // namespace

TEST(Registration, WrittenValuesReadBack)
{
    const char *product = "ArvexRegistrationTest";
    REGISTRATION::Remove(product);
    EXPECT_FALSE(REGISTRATION::Installed(product));
    EXPECT_STREQ("", REGISTRATION::Read(product, REGISTRATION::VALUE::PATH).Buffer);
    EXPECT_FALSE(KeyExists(KeyPath(product))) << "reading created the key";

    STRINGARRAY cfg("AppName=Reg Test\nAppVersion=1.5\nIniKey=ArvexRegistrationTest\nStartmenuName=Reg Test 1\n");
    ASSERT_EQ(ERROR_SUCCESS, REGISTRATION::Write(cfg, "C:\\Reg Test", "a.exe|b\\c.txt", 5000));
    EXPECT_TRUE(REGISTRATION::Installed(product));
    for (const REGISTRATION::REGVALUE &v : REGISTRATION::Values(cfg, "C:\\Reg Test", "a.exe|b\\c.txt", 5000)) {
        if (v.IsNumber)
            EXPECT_EQ(v.Number, Number(product, v.Name)) << v.Name;
        else
            EXPECT_STREQ(v.Text.Buffer, REGISTRATION::Read(product, v.Name).Buffer) << v.Name;
    }
    EXPECT_EQ(5u, Number(product, REGISTRATION::VALUE::ESTIMATEDSIZE));

    ASSERT_TRUE(REGISTRATION::WriteShortcutLists(cfg, "C:\\Menu\\Reg Test 1", "|Reg Test|Read me|", ""));
    EXPECT_STREQ("C:\\Menu\\Reg Test 1", REGISTRATION::Read(product, REGISTRATION::VALUE::STARTMENU).Buffer);
    EXPECT_STREQ("Reg Test|Read me", REGISTRATION::Read(product, REGISTRATION::VALUE::STARTMENUFILES).Buffer);
    EXPECT_STREQ("", REGISTRATION::Read(product, REGISTRATION::VALUE::DESKTOPFILES).Buffer);
    // A later run's lists replace these; an empty one removes its values.
    ASSERT_TRUE(REGISTRATION::WriteShortcutLists(cfg, "C:\\Menu\\Reg Test 1", "", "Reg Test"));
    EXPECT_STREQ("", REGISTRATION::Read(product, REGISTRATION::VALUE::STARTMENU).Buffer);
    EXPECT_STREQ("", REGISTRATION::Read(product, REGISTRATION::VALUE::STARTMENUFILES).Buffer);
    EXPECT_STREQ("Reg Test", REGISTRATION::Read(product, REGISTRATION::VALUE::DESKTOPFILES).Buffer);

    HKEY sub;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (KeyPath(product) + "\\Extra\\Deeper").c_str(), 0,
                                             NULL, 0, KEY_ALL_ACCESS, NULL, &sub, NULL));
    RegCloseKey(sub);
    REGISTRATION::Remove(product);
    EXPECT_FALSE(KeyExists(KeyPath(product)));
    EXPECT_FALSE(REGISTRATION::Installed(product));
}

TEST(Registration, NoIniKeyWritesNothing)
{
    STRINGARRAY cfg("AppName=Nameless\n");
    EXPECT_EQ(ERROR_SUCCESS, REGISTRATION::Write(cfg, "C:\\Nameless", "a.exe", 1));
    EXPECT_TRUE(REGISTRATION::WriteShortcutLists(cfg, "C:\\Menu", "a", "b"));
    EXPECT_FALSE(REGISTRATION::Installed(""));
}

TEST(Registration, RemovalTakesOneProductKeyOnly)
{
    const char *neighbour = "ArvexRegistrationNeighbour";
    STRINGARRAY cfg("AppName=N\nIniKey=ArvexRegistrationNeighbour\n");
    ASSERT_EQ(ERROR_SUCCESS, REGISTRATION::Write(cfg, "C:\\N", "n.exe", 1));
    for (const char *key : {"", "..", "ArvexRegistrationNeighbour\\..", "\\", "x\"y"}) {
        REGISTRATION::Remove(key);
        EXPECT_TRUE(KeyExists(KeyPath(neighbour))) << "Remove(\"" << key << "\")";
    }
    EXPECT_TRUE(KeyExists(std::string(REGISTRATION::KEYPATH)));
    REGISTRATION::Remove(neighbour);
    EXPECT_FALSE(KeyExists(KeyPath(neighbour)));
}
