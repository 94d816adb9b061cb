#include "setup/core/startmenu.h"

#include <cstdlib>
#include <cstring>

#include "corvid/base/fields.h"

STARTMENUENTRY::STARTMENUENTRY() : IconIndex(0), HasIcon(FALSE) {}

BOOL STARTMENUENTRY::Parse(const STRING &text)
{
    Name = text.Token(0, ";", TOKEN_NOTNULL);
    Target = text.Token(1, ";", TOKEN_NOTNULL);
    Arguments = text.Token(2, ";", TOKEN_NOTNULL);
    STRING icon = text.Token(3, ";");
    HasIcon = !icon.IsNull();
    IconFile = icon.Token(0, ":");
    IconFile.NotNull();
    STRING index = icon.Token(1, ":");
    IconIndex = index.IsNull() ? 0 : atoi(index.Buffer);
    return Name.StrLen > 0;
}

BOOL IsWebAddress(const char *target)
{
    if (!target)
        return FALSE;
    return StrICmp(STRING(target).Left(7).Buffer, "http://", 1) == 0 ||
           StrICmp(STRING(target).Left(8).Buffer, "https://", 1) == 0;
}

BOOL STARTMENUENTRY::IsWebAddress() const { return ::IsWebAddress(Target.Buffer); }

STRING STARTMENUENTRY::PlainTarget() const
{
    int n = 0;
    while (n < Target.StrLen && (Target.Buffer[n] == '*' || Target.Buffer[n] == '#'))
        n++;
    return Target.Mid(n);
}

STRING FindDesktopOffer(const STRING &opts)
{
    FIELDS entries(opts);
    STRING entry;
    while (entries.Next(entry)) {
        STARTMENUENTRY e;
        e.Parse(entry);
        if (e.OfferedForDesktop())
            return entry;
    }
    return STRING();
}

STRING DesktopEntryOf(const STRING &entry)
{
    STARTMENUENTRY e;
    e.Parse(entry);
    STRING target = e.Target.Buffer[0] == '*' ? e.Target.Mid(1) : e.Target;
    STRING result = e.Name;
    result.Append(";#").Append(target).Append(";").Append(e.Arguments);
    return result;
}

STRING UninstallEntryOf(const char *name, const char *inikey)
{
    STRING result(name);
    result.NotNull();
    result.Append(";setup.exe;-remove ").Append(inikey ? inikey : "").Append(";setup.exe:1");
    return result;
}

void AppendListItem(STRING &list, const char *item)
{
    list.NotNull();
    if (list.StrLen > 0)
        list.Append("|");
    list.Append(item ? item : "");
}

namespace {

STRING Text(const STRING &s)
{
    STRING t(s);
    t.NotNull();
    return t;
}

}  // namespace

std::vector<SHORTCUTJOB> PlanShortcuts(const SHORTCUTCHOICE &c)
{
    STRING start = Text(c.StartFolder), desktop = Text(c.DesktopFolder), install = Text(c.InstallPath);
    STRING entries;
    entries.NotNull();
    if (c.StartMenu) {
        entries = c.Opts;
        entries.NotNull();
        if (c.UninstallName.StrLen > 0 && c.IniKey.StrLen > 0)
            AppendListItem(entries, UninstallEntryOf(c.UninstallName.Buffer, c.IniKey.Buffer).Buffer);
    }
    if (c.DesktopBox) {
        STRING offer = FindDesktopOffer(c.Opts);
        if (!offer.IsNull())
            AppendListItem(entries, DesktopEntryOf(offer).Buffer);
    }

    std::vector<SHORTCUTJOB> jobs;
    FIELDS all(entries);
    STRING text;
    while (all.Next(text)) {
        STARTMENUENTRY e;
        if (!e.Parse(text))
            continue;
        SHORTCUTJOB job;
        job.Name = e.Name;
        job.IconIndex = 0;
        job.Arguments.NotNull();
        job.WorkDir.NotNull();
        job.IconFile.NotNull();
        if (e.IsWebAddress()) {
            if (!c.StartMenu)
                continue;
            job.Kind = SHORTCUT_URL;
            job.Desktop = FALSE;
            job.Target = e.Target;
            job.File = start || "\\" || e.Name || ".URL";
        } else {
            job.Kind = SHORTCUT_LINK;
            job.Desktop = e.OnDesktop();
            if (!job.Desktop && !c.StartMenu)
                continue;
            job.File = (job.Desktop ? desktop : start) || "\\" || e.Name || ".LNK";
            job.Target = install || "\\" || e.PlainTarget();
            job.Arguments = e.Arguments;
            job.WorkDir = install;
            if (e.HasIcon) {
                job.IconFile = install || "\\" || e.IconFile;
                job.IconIndex = e.IconIndex;
            }
        }
        jobs.push_back(job);
    }
    return jobs;
}
