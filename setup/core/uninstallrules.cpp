#include "setup/core/uninstallrules.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "corvid/base/fields.h"

namespace UNINSTALLRULES {

static bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

STRING FileNamePart(const char *path)
{
    if (!path)
        return STRING();
    const char *name = path;
    for (const char *p = path; *p; p++) {
        if (IsSeparator(*p) || *p == ':')
            name = p + 1;
    }
    return STRING(name);
}

BOOL IsProtected(const char *field, const char *protectlist)
{
    STRING name = FileNamePart(field);
    for (const STRING &entry : ListFields(STRING(protectlist ? protectlist : "")))
        if (StrICmp(entry.Buffer, name.Buffer, 1) == 0)
            return TRUE;
    return FALSE;
}

// Calls back with each component between separators; stops when it returns false.
template <typename F>
static bool EachComponent(const char *path, F f)
{
    const char *p = path;
    while (*p) {
        while (IsSeparator(*p))
            p++;
        const char *start = p;
        while (*p && !IsSeparator(*p))
            p++;
        if (p > start && !f(start, (size_t)(p - start)))
            return false;
    }
    return true;
}

static bool IsDotComponent(const char *c, size_t n)
{
    // Windows drops trailing dots and blanks, so ". ", "..." or " " walk like "." or "..".
    for (size_t i = 0; i < n; i++) {
        if (c[i] != '.' && c[i] != ' ')
            return false;
    }
    return true;
}

BOOL StaysInside(const char *field)
{
    if (!field || !*field || IsSeparator(field[0]) || strchr(field, ':'))
        return FALSE;
    return EachComponent(field, [](const char *c, size_t n) { return !IsDotComponent(c, n); });
}

STRING CanonicalFolder(const char *path)
{
    STRING none;
    if (!path)
        return none;
    STRING out;
    out.Make(0, nullptr);
    const char *rest;
    if (isalpha((unsigned char)path[0]) && path[1] == ':' && IsSeparator(path[2])) {
        char drive[3] = {(char)toupper((unsigned char)path[0]), ':', 0};
        out = drive;
        rest = path + 3;
    } else if (IsSeparator(path[0]) && IsSeparator(path[1])) {
        // \\server\share: both must be there; "\\?\" and "\\.\" device forms are refused.
        out = "\\";
        rest = path + 2;
        int parts = 0;
        bool ok = EachComponent(rest, [&](const char *c, size_t n) {
            if (parts < 2 && (IsDotComponent(c, n) || (n == 1 && (c[0] == '?' || c[0] == '.'))))
                return false;
            parts++;
            return true;
        });
        if (!ok || parts < 2)
            return none;
    } else {
        return none;
    }
    bool ok = EachComponent(rest, [&](const char *c, size_t n) {
        if (IsDotComponent(c, n))
            return false;
        out.Append("\\");
        out.Append(c, (int)n);
        return true;
    });
    if (!ok)
        return none;
    // Trailing blanks and dots of a component do not change the folder it names.
    return out.ToUpper();
}

static int Depth(const STRING &canonical)
{
    int n = 0;
    for (int i = 0; i < canonical.StrLen; i++)
        n += canonical.Buffer[i] == '\\';
    return n;
}

// TRUE when upper is inner itself or one of the folders above it.
static bool IsSameOrAbove(const STRING &upper, const STRING &inner)
{
    if (upper.StrLen > inner.StrLen || memcmp(upper.Buffer, inner.Buffer, (size_t)upper.StrLen) != 0)
        return false;
    return upper.StrLen == inner.StrLen || inner.Buffer[upper.StrLen] == '\\';
}

static STRING TrimComponentEnds(const STRING &canonical)
{
    STRING out;
    out.Make(0, nullptr);
    int start = 0;
    for (int i = 0; i <= canonical.StrLen; i++) {
        if (i == canonical.StrLen || canonical.Buffer[i] == '\\') {
            int end = i;
            while (end > start && (canonical.Buffer[end - 1] == ' ' || canonical.Buffer[end - 1] == '.'))
                end--;
            out.Append(canonical.Buffer + start, end - start);
            if (i < canonical.StrLen)
                out.Append("\\");
            start = i + 1;
        }
    }
    return out;
}

BOOL MayDeleteTree(const char *dir, const STRING *guarded, int count)
{
    STRING target = CanonicalFolder(dir);
    if (target.IsNull())
        return FALSE;
    target = TrimComponentEnds(target);
    bool unc = target.Buffer[0] == '\\';
    // A drive root has depth 0 ("C:"), a share root depth 3 ("\\SERVER\SHARE").
    if (Depth(target) <= (unc ? 3 : 0))
        return FALSE;
    for (int i = 0; i < count; i++) {
        if (guarded[i].IsNull() || !guarded[i].StrLen)
            continue;
        STRING g = CanonicalFolder(guarded[i].Buffer);
        if (g.IsNull())
            continue;
        if (IsSameOrAbove(target, TrimComponentEnds(g)))
            return FALSE;
    }
    return TRUE;
}

BOOL FeedbackTarget(const char *setting, STRING &recipient, STRING &host)
{
    STRING all(setting ? setting : "");
    recipient = all.Token(0, ";", TOKEN_NOTNULL);
    host = all.Token(1, ";", TOKEN_NOTNULL);
    return recipient.StrLen && recipient.Find("@") && host.StrLen && host.Find(".");
}

STRING FeedbackSubject(const char *product, const char *version)
{
    STRING subject(product ? product : "");
    subject.NotNull();
    subject.Append(" V");
    subject.Append(version && *version ? version : "0.00");
    subject.Append(" uninstall");
    return subject;
}

const char *SettingsRootWord(const char *productkey)
{
    if (productkey && strlen(productkey) >= 10 && StrICmp(STRING(productkey).Left(10).Buffer, "Hollowgate", 1) == 0)
        return "Dravo";
    return "Arvex";
}

STRING RelaunchArguments(const char *productkey, unsigned long parentpid, const char *feedbackmail)
{
    STRING args;
    args.Format("-remove \"%s\" -final -parent %lu", productkey ? productkey : "", parentpid);
    if (feedbackmail && *feedbackmail)
        args.AppendFormat(" -feedbackmail \"%s\"", feedbackmail);
    return args;
}

STRING RelaunchFolderName(const unsigned char *random, int count)
{
    STRING name("ArvexUninstall-");
    for (int i = 0; i < count; i++)
        name.AppendFormat("%02x", random[i]);
    return name;
}

}  // namespace UNINSTALLRULES
