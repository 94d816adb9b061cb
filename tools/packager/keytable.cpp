#include "keytable.h"

#include <cstring>

namespace {

const KINDROW KINDS[] = {
    {KIND_TEXT, "text", "an unknown escape (a \"\\\" before anything but \"\\\", 0, n, r, t, z or x and two hex digits) is an error", false},
    {KIND_NUMBER, "number", "digits only (an optional \"-\" first); the range where one is given", false},
    {KIND_CHOICE, "choice", "one of the values listed", false},
    {KIND_FILE, "file name", "a single \"\\\" between names is an error (write \"\\\\\")", true},
    {KIND_FILES, "\"|\" list of file names", "a single \"\\\" between names is an error (write \"\\\\\")", true},
    {KIND_ASKFILES, "\"|\" list of file name[;description]", "a single \"\\\" between names is an error (write \"\\\\\")", true},
    {KIND_FOLDER, "folder", "a single \"\\\" between names is an error (write \"\\\\\")", true},
    {KIND_REGKEY, "registry key name", "no \"\\\", no control character, at most 255 characters", false},
    {KIND_SHORTCUTS, "\"|\" list of name;target;arguments;icon[:index]",
     "a single \"\\\" between names is an error (write \"\\\\\"); every entry has a name and a target", true},
    {KIND_MAILSERVER, "address;server", "both parts present, the address with an \"@\"", false},
    {KIND_MAILDESK, "address|server", "both parts present, the address with an \"@\"", false},
    {KIND_URL, "web address", "begins with http:// or https://", false},
    {KIND_DATE, "date", "written as 2026-06-30 (year, month, day with \"-\"), a real day", false},
    {KIND_HELP, "help file|topic number", "a single \"\\\" in the file name is an error; the topic is a number", true},
    {KIND_DISTRIBUTORS, "\"|\" list of file;display name",
     "every entry has a file and a display name, display names differ, the files exist and are checked too", true},
    {KIND_PRICE, "price|shipping, or *",
     "\"*\", or a price such as 49.00 with \".\" as the decimal point, optionally \"|\" and a whole shipping charge", false},
    {KIND_RULES, "\"|\" list of rule clauses, or *",
     "every clause is D, I, X, S, T, U or * as described, with product lines 0 to 5 and dates written 2026-06-30", false},
    {KIND_ARTNO, "text, or *", "none beyond text", false},
};

// clang-format off
const KEYROW KEYS[] = {
    // setup.cfg
    {CFG_SETUP, "AppName", KIND_TEXT, KEY_REQUIRED, "", "none",
     "The product's name. Setup shows it in window titles and messages and puts it in place of $PROGRAM and $PROG in every text. The name KIV also switches on the built-in product hook.",
     "Kestrel Notes", "missing or empty is an error"},
    {CFG_SETUP, "AppVersion", KIND_TEXT, KEY_REQUIRED, "", "none",
     "The product's version. The title is AppName, a blank and AppVersion. On the welcome page it is compared, as text, with the version already installed to offer an update or a repair.",
     "2.5", "missing or empty is an error"},
    {CFG_SETUP, "IniKey", KIND_REGKEY, 0, "", "empty: no uninstall entry",
     "The name of the product's key under Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall. Setup registers the uninstaller there and finds an earlier installation by it. Without it the product installs without an uninstall entry.",
     "KestrelNotes",
     "missing is a warning; with it, CopyToDest must carry setup.exe and the four language libraries, since the uninstall command runs setup from the destination"},
    {CFG_SETUP, "InstallPath", KIND_FOLDER, 0, "", "empty: the program files folder itself",
     "The destination proposed to the user. A value beginning with \"*\" is the whole path; any other value is added to the program files folder (of a per-user product: to the user's Programs folder, see InstallScope). An earlier installation's folder takes precedence.",
     "Kestrel\\\\Kestrel Notes",
     "a drive, a leading \"\\\" or an environment variable without \"*\" is an error (it would be added to the program files folder); a path after \"*\" must be absolute"},
    {CFG_SETUP, "InstallScope", KIND_CHOICE, 0, "machine|user|choose", "machine",
     "For whom the product installs. machine: for all users, below the program files folder, registered under HKEY_LOCAL_MACHINE; setup asks for administrator rights when it lacks them. user: for the current user only and without administrator rights, below the user's %LOCALAPPDATA%\\Programs folder, registered under HKEY_CURRENT_USER, with the shortcuts in the user's Start menu and on the user's desktop. choose: the welcome page offers \"Only for me\" and \"For all users of this computer\" (the second chosen at first); a quiet run without /SCOPE installs for all users.",
     "user", ""},
    {CFG_SETUP, "Architecture", KIND_CHOICE, 0, "x86|x64", "x86",
     "The kind of program the product is. x86: 32-bit, below the program files folder of 32-bit programs and registered in the 32-bit view of the registry. x64: 64-bit, below the program files folder of 64-bit programs and registered in the 64-bit view; on 32-bit Windows setup says so and installs nothing (a quiet run ends with exit code 13).",
     "x64", ""},
    {CFG_SETUP, "IdIcon", KIND_NUMBER, 0, "", "0: no icon",
     "The number of an icon of setup itself shown on the welcome page (setup carries 2, 3 and 101).", "101", ""},
    {CFG_SETUP, "WelcomeMsg", KIND_TEXT, 0, "", "empty", "The body text of the welcome page; \\r or \\n starts a new line.",
     "Setup installs Kestrel Notes 2.5.\\rPlease close all other programs first.", ""},
    {CFG_SETUP, "WelcomeWarning", KIND_TEXT, 0, "", "empty: none",
     "When not empty, shown in a message box before the welcome page.", "Kestrel Notes needs Windows 2000 or later.", ""},
    {CFG_SETUP, "ProtectedFiles", KIND_FILES, 0, "", "empty",
     "Files of the product that are never overwritten once they exist at the destination (the user's settings, say); the uninstaller leaves them too. Names relative to the destination.",
     "config\\\\settings.ini", "a name in neither archive is a warning (the rule has no effect)"},
    {CFG_SETUP, "AskOverwrite", KIND_ASKFILES, 0, "", "empty",
     "Files for which the user is asked before an existing copy is overwritten; after \";\" a description the question shows instead of the name.",
     "data\\\\notes.txt;your notes file", "a name in neither archive is a warning"},
    {CFG_SETUP, "CopyToDest", KIND_FILES, 0, "", "empty",
     "Files of the setup folder copied into the destination after the archives are extracted.",
     "setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll",
     "every file must be in the setup folder"},
    {CFG_SETUP, "DeleteAfterExtract", KIND_FILES, 0, "", "empty",
     "Files deleted from the destination when the wizard ends (helpers a setup hook used).", "install.tmp", ""},
    {CFG_SETUP, "NoCopyComplete", KIND_NUMBER, 0, "", "0",
     "0: the copy page stops and shows its completion text; any other number: it moves on by itself.", "1", ""},
    {CFG_SETUP, "UninstallIcon", KIND_FILE, 0, "", "empty: the system's default icon",
     "The icon shown in the system's list of installed programs: a file of the destination, optionally \",\" and an icon index.",
     "kestrel.exe", "the file must be in the archives or in CopyToDest"},
    {CFG_SETUP, "UninstallEmail", KIND_MAILSERVER, 0, "", "none: no feedback mail",
     "Where the uninstaller sends the user's feedback: the mail address, \";\" and the mail server.",
     "feedback@kestrel.example;mail.kestrel.example", "without \";\" it is not registered: an error"},
    {CFG_SETUP, "StartmenuName", KIND_TEXT, 0, "", "empty",
     "The name of the Start-menu folder, also the name shown in the list of installed programs.", "Kestrel Notes", ""},
    {CFG_SETUP, "StartmenuOpts", KIND_SHORTCUTS, 0, "", "empty: no shortcuts",
     "The shortcuts: entries name;target;arguments;icon, \"|\" between entries. The target is a file of the destination or a web address. A \"*\" before the target also offers the entry for the desktop (one entry only); a \"#\" puts it on the desktop instead of the Start menu. The icon is a file of the destination, optionally \":\" and an index.",
     "Kestrel Notes;*kestrel.exe;;kestrel.exe:0|Read me;readme.txt|Web site;https://www.kestrel.example/",
     "targets and icons must be in the archives or CopyToDest; a second \"*\" entry is an error (only the first is offered)"},
    {CFG_SETUP, "DesktopIcon", KIND_NUMBER, 0, "", "1",
     "How the \"*\" entry of StartmenuOpts is offered for the desktop: 0 not at all, 1 offered unchecked, 2 offered checked.", "2",
     "a desktop mode without any \"*\" entry is a warning"},
    {CFG_SETUP, "StartmenuUninstall", KIND_NUMBER, 0, "", "0",
     "Any number but 0 adds an uninstall entry to the Start-menu folder.", "1", "without IniKey it is a warning"},
    {CFG_SETUP, "Advertise", KIND_FILE, 0, "", "empty: no advertising page",
     "A file of the setup folder, in this same format, with the keys Url, Teaser1, Teaser2, Product and Description, shown on the advertising page.",
     "advert.cfg", "a file that is not in the setup folder is a warning"},
    {CFG_SETUP, "FinishMsg", KIND_TEXT, 0, "", "empty", "The body text of the finish page.", "Kestrel Notes is ready.", ""},
    {CFG_SETUP, "NoFinalPopup", KIND_NUMBER, 0, "", "0",
     "Any number but 0: no closing message box after a successful installation.", "1", ""},
    {CFG_SETUP, "HomePath", KIND_FOLDER, 0, "", "empty", "Read only by the built-in product hook (AppName KIV).",
     "*C:\\\\KIV", ""},
    {CFG_SETUP, "Publisher", KIND_TEXT, 0, "", "Arvex", "The publisher shown in the list of installed programs.", "Kestrel Software",
     "without PublisherURL it is a warning (the default address would be shown with it)"},
    {CFG_SETUP, "PublisherURL", KIND_URL, 0, "", "https://www.arvex.example/",
     "The web address shown with the product in the list of installed programs.", "https://www.kestrel.example/", ""},

    // order.cfg
    {CFG_ORDER, "AppName", KIND_TEXT, KEY_REQUIRED, "", "none",
     "The product's name, in window titles, messages and the order document, and in place of $PROG and $PROGRAM.",
     "Kestrel Notes", "missing or empty is an error"},
    {CFG_ORDER, "AppVersion", KIND_TEXT, KEY_REQUIRED, "", "none",
     "The product's version, in the document's headings and the mail's subject.", "2.5", "missing or empty is an error"},
    {CFG_ORDER, "AppHelp", KIND_HELP, 0, "", "*|0: no help",
     "The help file and the topic number of the form's help, \"|\" between them.", "kestrel.hlp|100", ""},
    {CFG_ORDER, "Expire", KIND_DATE, 0, "", "none: never expires",
     "The last day the prices are valid. From the next day on the form says the price list has expired. An empty value counts as expired.",
     "2027-06-30", "an empty value is a warning (expired from the start)"},
    {CFG_ORDER, "WelcomeMsg", KIND_TEXT, 0, "", "empty", "The greeting of the first page; its first line is the page's subtitle.",
     "Order Kestrel Notes here.\\nChoose your distributor on the next page.", ""},
    {CFG_ORDER, "IdIcon", KIND_NUMBER, 0, "", "3", "The number of an icon of setup shown on the wizard frame.", "101", ""},
    {CFG_ORDER, "Distributor", KIND_DISTRIBUTORS, KEY_REQUIRED, "", "none",
     "The distributors the customer chooses from: entries of the distributor's file name, \";\" and the name shown, \"|\" between entries. Each file lies beside order.cfg.",
     "north.cfg;Northwind Software|weber.cfg;Softhaus Weber", "missing or empty is an error"},
    {CFG_ORDER, "DefaultDistributor", KIND_FILE, 0, "", "the first of Distributor",
     "The file of the distributor chosen first; the form writes the customer's choice back here.", "north.cfg",
     "must be one of the files of Distributor"},
    {CFG_ORDER, "UserName", KIND_TEXT, 0, "", "empty", "The customer's name, filled in by the customer.", "", ""},
    {CFG_ORDER, "UserAddress1", KIND_TEXT, 0, "", "empty", "The customer's first address line.", "", ""},
    {CFG_ORDER, "UserAddress2", KIND_TEXT, 0, "", "empty", "The customer's second address line.", "", ""},
    {CFG_ORDER, "UserCity", KIND_TEXT, 0, "", "empty", "The customer's post code and city.", "", ""},
    {CFG_ORDER, "UserCountry", KIND_TEXT, 0, "", "empty", "The customer's country.", "", ""},
    {CFG_ORDER, "UserPhone", KIND_TEXT, 0, "", "empty", "The customer's telephone number.", "", ""},
    {CFG_ORDER, "UserFax", KIND_TEXT, 0, "", "empty", "The customer's fax number.", "", ""},
    {CFG_ORDER, "UserEmail", KIND_TEXT, 0, "", "empty", "The customer's mail address.", "", ""},
    {CFG_ORDER, "UserLicense", KIND_TEXT, 0, "", "empty",
     "The customer's reference for the order (an earlier licence number, say), printed as the reference line.", "", ""},
    {CFG_ORDER, "UserComment", KIND_TEXT, 0, "", "empty", "The customer's comment, rewrapped to lines of 50 characters.", "", ""},
    {CFG_ORDER, "UserPayMethod", KIND_NUMBER, 0, "0..5", "0", "The payment method chosen first, 0 to 5, as on the payment page.", "0", ""},
    {CFG_ORDER, "UserPayCreditcard", KIND_TEXT, KEY_NOT_SHIPPED, "", "0000-0000-0000-0000",
     "The card number; never written back to the file. The default is the input mask the customer sees.", "",
     "present in a shipped file is a warning"},
    {CFG_ORDER, "UserPayExp", KIND_TEXT, KEY_NOT_SHIPPED, "", "00/00", "The card's expiry; never written back to the file.", "",
     "present in a shipped file is a warning"},
    {CFG_ORDER, "UserPayAccount", KIND_TEXT, 0, "", "empty", "The account number for direct debit.", "", ""},
    {CFG_ORDER, "UserPayBank", KIND_TEXT, 0, "", "000 000 00 - xxxxxxxxxxx", "Bank code and bank name for direct debit.", "", ""},
    {CFG_ORDER, "Amt", KIND_NUMBER, KEY_NUMBERED, "", "0", "The quantity ordered of product line 0 … 5.", "1", ""},

    // distributor files
    {CFG_DISTRIBUTOR, "Distributor", KIND_TEXT, KEY_REQUIRED, "", "none",
     "The distributor's name and postal address, one value with \\n between the lines; printed at the head of the order.",
     "Northwind Software\\nHafenstra\\xdfe 1\\n20457 Hamburg", "missing or empty is an error"},
    {CFG_DISTRIBUTOR, "DistributorEmail", KIND_MAILDESK, 0, "", "none: no mail delivery",
     "The order desk's mail address, \"|\" and the mail server the order is sent through.",
     "orders@northwind.example|mail.northwind.example", ""},
    {CFG_DISTRIBUTOR, "DistributorBank", KIND_TEXT, 0, "", "empty: no payment by transfer",
     "The distributor's bank details for payment by transfer (payment method 2).", "Hamburger Bank, IBAN DE00 0000 0000 0000 0000 00", ""},
    {CFG_DISTRIBUTOR, "BankEinzug", KIND_CHOICE, 0, "0|1", "0", "1 when the distributor accepts direct debit (payment method 4).", "1", ""},
    {CFG_DISTRIBUTOR, "OrderURL", KIND_URL, 0, "", "none", "The distributor's web order page.", "https://www.northwind.example/order", ""},
    {CFG_DISTRIBUTOR, "Currency", KIND_TEXT, KEY_EXPECTED, "", "empty", "The currency shown with every amount.", "EUR",
     "missing is a warning"},
    {CFG_DISTRIBUTOR, "Prod", KIND_TEXT, KEY_NUMBERED, "", "*", "The product name of line 0 … 5.", "Kestrel Notes",
     "a line with a price but no name is an error"},
    {CFG_DISTRIBUTOR, "Price", KIND_PRICE, KEY_NUMBERED, "", "*: not offered",
     "The unit price of line 0 … 5, then \"|\" and the shipping charge for the order (a whole number; the largest charge of the lines ordered counts, not their sum). \"*\" when the distributor does not offer the line. There is no tax field.",
     "29.00|5", "a shipping charge with decimals is an error (only the whole part counts)"},
    {CFG_DISTRIBUTOR, "ArtNo", KIND_ARTNO, KEY_NUMBERED, "", "*: none", "The article number of line 0 … 5.", "KN-25", ""},
    {CFG_DISTRIBUTOR, "Rule", KIND_RULES, KEY_NUMBERED, "", "*: no rule",
     "Rules checked when the customer leaves the product page, for line 0 … 5, \"|\" between clauses: D1;2 needs one of lines 1 or 2; I1 needs line 1; X1 not together with line 1; S a notice (once per check); T2026-06-30 the offer ended on that day; U a notice whenever the line is ordered; * none.",
     "I0|T2027-06-30", "a clause on its own line is a warning"},
};
// clang-format on

bool IEquals(const char *a, const std::string &b)
{
    if (strlen(a) != b.size())
        return false;
    for (size_t i = 0; i < b.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Text as Markdown shows it literally: "\\" and "*" would otherwise escape or emphasise,
// and "|" would end a table cell.
std::string Md(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '*' || c == '|' || c == '_' || c == '`')
            out += '\\';
        out += c;
    }
    return out;
}

// A code span inside a table cell: only "|" needs its escape there.
std::string Code(const std::string &text)
{
    std::string out = "`";
    for (char c : text)
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out + "`";
}

}  // namespace

std::vector<const KEYROW *> KeysOf(CFGFILE file)
{
    std::vector<const KEYROW *> out;
    for (const KEYROW &k : KEYS)
        if (k.File == file)
            out.push_back(&k);
    return out;
}

const KINDROW &KindOf(KEYKIND kind)
{
    for (const KINDROW &k : KINDS)
        if (k.Kind == kind)
            return k;
    return KINDS[0];
}

const KEYROW *FindKey(CFGFILE file, const std::string &name, int *line)
{
    if (line)
        *line = -1;
    for (const KEYROW &k : KEYS) {
        if (k.File != file)
            continue;
        if (!(k.Flags & KEY_NUMBERED)) {
            if (IEquals(k.Name, name))
                return &k;
            continue;
        }
        size_t n = strlen(k.Name);
        if (name.size() == n + 1 && name[n] >= '0' && name[n] <= '5' && IEquals(k.Name, name.substr(0, n))) {
            if (line)
                *line = name[n] - '0';
            return &k;
        }
    }
    return nullptr;
}

std::vector<std::string> KeyNames(CFGFILE file)
{
    std::vector<std::string> out;
    for (const KEYROW *k : KeysOf(file)) {
        if (k->Flags & KEY_NUMBERED)
            for (char n = '0'; n <= '5'; n++)
                out.push_back(k->Name + std::string(1, n));
        else
            out.push_back(k->Name);
    }
    return out;
}

const char *FileTitle(CFGFILE file)
{
    return file == CFG_SETUP ? "setup.cfg" : file == CFG_ORDER ? "order.cfg" : "distributor file";
}

std::string KeyReference(CFGFILE file)
{
    std::string out;
    for (const KEYROW *k : KeysOf(file)) {
        const KINDROW &kind = KindOf(k->Kind);
        std::string name = k->Flags & KEY_NUMBERED ? std::string(k->Name) + "0` … `" + k->Name + "5" : k->Name;
        out += "### `" + name + "`\n\n";
        out += Md(k->Meaning) + "\n\n";
        std::string type = kind.Name;
        if (*k->Allowed)
            type += std::string(k->Kind == KIND_CHOICE ? ": " : " ") + k->Allowed;
        out += "| | |\n|---|---|\n";
        out += "| kind | " + Md(type) + " |\n";
        out += "| default | " + Md(k->Flags & KEY_REQUIRED ? std::string("none: required") : k->Default) + " |\n";
        if (*k->Example)
            out += "| example | " + Code(std::string(k->Name) + (k->Flags & KEY_NUMBERED ? "0" : "") + "=" + k->Example) + " |\n";
        std::string checks = kind.Checks;
        if (*k->Checks)
            checks += std::string("; ") + k->Checks;
        out += "| packager checks | " + Md(checks) + " |\n\n";
    }
    return out;
}
