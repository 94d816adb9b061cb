// German texts are in the Windows ANSI code page (1252), as the dialogs show them.
#include "service/texts.h"

#include <cstdlib>

#include "corvid/frame/app.h"
#include "service/supervision.h"

namespace {

struct TEXTPAIR {
    const char *English;
    const char *German;
};

const TEXTPAIR Texts[TXT_COUNT] = {
    {"Arvex Service Controller", "Arvex Service Controller"},
    {"Service.cfg not found or wrong", "Service.cfg nicht gefunden oder fehlerhaft"},
    {"Line %d: ", "Zeile %d: "},
    {"More errors: %d (service /check lists them all).", "Weitere Fehler: %d (service /check zeigt alle an)."},
    {"service.cfg has no errors.", "service.cfg enth\xe4lt keine Fehler."},
    {"The $PROGNAME service can only be installed on a Windows NT/2000/XP system",
     "Der $PROGNAME-Service kann nur unter Windows NT/2000/XP installiert werden"},
    {"$PROGNAME Service", "$PROGNAME Service"},
    {"Syntax:\r\n\r\nservice /config\r\n\r\nservice /start\r\nservice /stop\r\nservice /install\r\nservice /uninstall\r\n",
     "Syntax:\r\n\r\nservice /config\r\n\r\nservice /start\r\nservice /stop\r\nservice /install\r\nservice /uninstall\r\n"},
    {"Install", "Installieren"},
    {"Uninstall", "Deinstallieren"},
    {"Start", "Starten"},
    {"Stop", "Stoppen"},
    {"Done", "Fertig"},
    {"Service not installed", "Service nicht installiert"},
    {"Service installed, stopped", "Service installiert, gestoppt"},
    {"Service installed, start pending", "Service installiert, startend"},
    {"Service installed, stop pending", "Service installiert, stoppend"},
    {"Service installed, running", "Service installiert, gestartet"},
    {"Service installed, continue pending", "Service installiert, Forts. ausstehend"},
    {"Service installed, pause pending", "Service installiert, Pause ausstehend"},
    {"Service installed, paused", "Service intsalliert, angehalten"},
    {"Status unknown: %d", "Unbek. Status: %d"},
    {"Service * sucessfully", "Service wurde erfolgreich *"},
    {"Service cannot be *", "Service konnte nicht * werden"},
    {"installed", "installiert"},
    {"uninstalled", "deinstalliert"},
    {"started", "gestartet"},
    {"stopped", "gestoppt"},
    {" I M P O R T A N T !\r\n"
     " \r\n"
     " This tool can be used to install $PROGNAME as a system\r\n"
     " service. In this case it will run in the background\r\n"
     " on the login screen, even if there is no user logged on\r\n"
     " on the server.\r\n"
     " \r\n"
     " Installation as a service is intended for experienced\r\n"
     " users and server administrators who need to run $PROGNAME\r\n"
     " on server PCs that normally do not have a user logged on.\r\n"
     " \r\n"
     " Please do not use this tool, if you do not know about\r\n"
     " services!",
     " W I C H T I G !\r\n"
     " \r\n"
     " Mit diesem Tool kann $PROGNAME als Service am System\r\n"
     " angemeldet werden. In diesem Fall braucht zur Ausf\xfchrung\r\n"
     " von $PROGNAME kein Benutzer am System angemeldet zu sein,\r\n"
     " und $PROGNAME wird beim Hochfahren des Systems automatisch\r\n"
     " gestartet.\r\n"
     " \r\n"
     " Diese Funktion ist nur f\xfcr fortgeschrittene Anwender\r\n"
     " gedacht und macht \xfc"
     "blicherweise nur bei Server-\r\n"
     " Installationen Sinn, auf denen kein Benutzer angemeldet ist.\r\n"
     " \r\n"
     " Bitte verwenden Sie dieses Tool nur, wenn Sie sich\r\n"
     " absolut sicher sind, dass Sie \xfc"
     "ber Funktionsweise und\r\n"
     " Wirkung von Service-Eintr\xe4gen im System ausreichend\r\n"
     " informiert sind!"},
    {"Settings (service.cfg)", "Einstellungen (service.cfg)"},
    {"Stop by:", "Beenden durch:"},
    {"Arguments:", "Argumente:"},
    {"Start type:", "Starttyp:"},
    {"Log on as:", "Anmelden als:"},
    {"Output log:", "Ausgabeprotokoll:"},
    {"Environment:", "Umgebung:"},
    {"quit message to the window", "Beenden-Nachricht an das Fenster"},
    {"Ctrl+C to its console", "Strg+C an seine Konsole"},
    {"closing its windows", "Schlie\xdf" "en seiner Fenster"},
    {"ending its process", "Beenden seines Prozesses"},
    {"Automatic", "Automatisch"},
    {"Automatic (Delayed Start)", "Automatisch (Verz\xf6gerter Start)"},
    {"Manual", "Manuell"},
    {"Disabled", "Deaktiviert"},
    {"Local System", "Lokales System"},
    {"Local Service", "Lokaler Dienst"},
    {"Network Service", "Netzwerkdienst"},
    {"(none)", "(keine)"},
    {"%s (up to %d KB)", "%s (bis %d KB)"},
    {"%s (no limit)", "%s (unbegrenzt)"},
};

struct COMMANDWORD {
    const char *Command;
    int Word;
};

const COMMANDWORD CommandWords[] = {
    {"INSTALL", TXT_WORD_INSTALL},
    {"UNINSTALL", TXT_WORD_UNINSTALL},
    {"START", TXT_WORD_START},
    {"STOP", TXT_WORD_STOP},
};

}  // namespace

const char *ServiceTextIn(int id, int language)
{
    if (id < 0 || id >= TXT_COUNT)
        return "";
    return language == LANGUAGE_GERMAN ? Texts[id].German : Texts[id].English;
}

const char *ServiceText(int id)
{
    return ServiceTextIn(id, App.Language);
}

STRING NoticeText(const char *progname)
{
    STRING text(ServiceText(TXT_NOTICE));
    text.Replace("$PROGNAME", progname ? progname : "", 1);
    return text;
}

STRING StatusText(int state)
{
    STRING text;
    if (state >= 0 && state <= 7)
        text = ServiceText(TXT_STATE0 + state);
    else
        text.Format(ServiceText(TXT_STATE_UNKNOWN), state);
    return text;
}

STRING ServiceResultText(BOOL success, const char *command)
{
    const char *word = "<null>";
    for (const COMMANDWORD &cw : CommandWords)
        if (command && StrICmp(command, cw.Command, 0) == 0)
            word = ServiceText(cw.Word);
    STRING text(ServiceText(success ? TXT_RESULT_OK : TXT_RESULT_FAILED));
    text.Replace("*", word, 1);
    return text;
}

STATUSBUTTONS StatusButtons(int state)
{
    switch (state) {
    case 0:
        return {1, 0, 0, 0};
    case 1:
        return {0, 1, 1, 0};
    case 4:
        return {0, 0, 0, 1};
    case 7:
        return {0, 0, 1, 1};
    case 2:
    case 3:
    case 5:
    case 6:
        return {-1, -1, -1, -1};
    default:
        return {1, 1, 1, 1};
    }
}

STRING HelpFileName(const STRING &apphelp)
{
    STRING file = apphelp.Token(0, "|");
    if (!file.Find("english"))
        file.Append(App.Language == LANGUAGE_GERMAN ? "german.hlp" : "english.hlp");
    return file;
}

int HelpContext(const STRING &apphelp)
{
    STRING number = apphelp.Token(1, "|");
    return number.IsNull() ? 0 : atoi(number.Buffer);
}

std::vector<SETTINGLINE> SettingLines(const SUPERVISION &settings, int language)
{
    std::vector<SETTINGLINE> lines;
    auto text = [language](int id) { return STRING(ServiceTextIn(id, language)); };
    lines.push_back({TXT_SET_STOP, text(TXT_STOP_WINDOW + settings.StopMethod)});
    STRING args(settings.Arguments);
    args.NotNull();
    lines.push_back({TXT_SET_ARGS, args.StrLen ? args : text(TXT_SET_NONE)});
    lines.push_back({TXT_SET_STARTTYPE, text(TXT_START_AUTO + settings.StartType)});
    lines.push_back({TXT_SET_ACCOUNT, text(TXT_ACCOUNT_SYSTEM + settings.Account)});
    STRING log = text(TXT_SET_NONE);
    if (!settings.StdoutLog.IsNull() && settings.StdoutLog.StrLen > 0) {
        if (settings.StdoutLogMaxKB > 0)
            log.Format(ServiceTextIn(TXT_SET_LOGSIZE, language), settings.StdoutLog.Buffer, settings.StdoutLogMaxKB);
        else
            log.Format(ServiceTextIn(TXT_SET_NOLIMIT, language), settings.StdoutLog.Buffer);
    }
    lines.push_back({TXT_SET_OUTPUT, log});
    std::vector<std::string> env = EnvironmentEntries(settings.Environment.Buffer, nullptr);
    STRING names;
    for (const std::string &e : env) {
        if (names.StrLen > 0)
            names.Append(", ");
        names.Append(e.c_str());
    }
    lines.push_back({TXT_SET_ENV, names.IsNull() || names.StrLen == 0 ? text(TXT_SET_NONE) : names});
    return lines;
}
