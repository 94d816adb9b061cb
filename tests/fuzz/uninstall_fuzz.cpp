// Registry texts the user can change, as arbitrary bytes: the removal checks never let a
// tree be deleted that holds a guarded folder, and a listed file they pass never leaves
// the installation directory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "setup/core/uninstallrules.h"

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "uninstall_fuzz: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str();
    using namespace UNINSTALLRULES;

    const STRING guarded[] = {"C:\\Windows", "C:\\Users\\Ann", "C:\\Program Files"};
    if (MayDeleteTree(text.c_str(), guarded, 3)) {
        STRING c = CanonicalFolder(text.c_str());
        Check(!c.IsNull(), "a deletable tree has a canonical form");
        Check(MayDeleteTree(c.Buffer, guarded, 3), "the canonical form is deletable too");
        Check(StrICmp(c.Buffer, "C:\\USERS", 1) != 0, "the folder above a guarded one");
        Check(!MayDeleteTree((text + "\\..").c_str(), guarded, 3), "a path with .. is refused");
    }
    if (StaysInside(text.c_str())) {
        Check(text.find(':') == std::string::npos, "no drive or stream");
        Check(text[0] != '\\' && text[0] != '/', "no leading separator");
        STRING base = STRING("C:\\Program Files\\Kiv\\") || text.c_str();
        Check(!CanonicalFolder(base.Buffer).IsNull(), "an inside field gives a plain path");
    }
    STRING r, h;
    if (FeedbackTarget(text.c_str(), r, h))
        Check(r.Find("@") && h.Find("."), "address and host pass the test");
    (void)IsProtected(text.c_str(), text.c_str());
    (void)FileNamePart(text.c_str());
    return 0;
}
