#include "setup/archive/singlefile.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <memory>

#include "corvid/base/arvex.h"
#include "corvid/base/codepage.h"
#include "corvid/base/languages.h"
#include "corvid/frame/app.h"
#include "setup/archive/payload.h"

namespace {

const size_t PIECE = 1024 * 1024;
// A stub larger than this is no setup program of ours.
const uint64_t MAX_STUB = 64ull * 1024 * 1024;

// The running program's file, open for reading while others may not write it.
class OWNFILE {
public:
    OWNFILE()
    {
        wchar_t path[32768];
        DWORD n = GetModuleFileNameW(nullptr, path, 32768);
        if (n == 0 || n >= 32768)
            return;
        handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                             nullptr);
        LARGE_INTEGER s;
        if (handle != INVALID_HANDLE_VALUE && GetFileSizeEx(handle, &s))
            size = uint64_t(s.QuadPart);
        utf8 = NarrowText(path, n, CODEPAGE_UTF8);
    }
    ~OWNFILE()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    OWNFILE(const OWNFILE &) = delete;
    OWNFILE &operator=(const OWNFILE &) = delete;

    bool Ok() const { return handle != INVALID_HANDLE_VALUE && !utf8.empty(); }
    bool ReadAt(uint64_t offset, void *buffer, size_t count)
    {
        if (offset > size || count > size - offset)
            return false;
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(offset);
        if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN))
            return false;
        char *p = static_cast<char *>(buffer);
        while (count > 0) {
            DWORD want = DWORD(count > PIECE ? PIECE : count), got = 0;
            if (!ReadFile(handle, p, want, &got, nullptr) || got == 0)
                return false;
            p += got, count -= got;
        }
        return true;
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0;
    std::string utf8;
};

bool RandomBytes(unsigned char *buf, DWORD n)
{
    HCRYPTPROV prov = 0;
    if (!CryptAcquireContextA(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    BOOL ok = CryptGenRandom(prov, n, buf);
    CryptReleaseContext(prov, 0);
    return ok != FALSE;
}

bool WriteAll(HANDLE h, const void *data, size_t count)
{
    const char *p = static_cast<const char *>(data);
    while (count > 0) {
        DWORD want = DWORD(count > PIECE ? PIECE : count), put = 0;
        if (!WriteFile(h, p, want, &put, nullptr) || put == 0)
            return false;
        p += put, count -= put;
    }
    return true;
}

std::string LastErrorText()
{
    char text[256] = "";
    DWORD code = GetLastError();
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof(text),
                   nullptr);
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.'))
        text[--n] = '\0';
    return n ? std::string(text) : "error " + std::to_string(code);
}

struct REFUSAL {
    int language;
    const wchar_t *damaged, *failed;
};

// The language library is inside the payload, so these texts cannot come from it.
const REFUSAL REFUSALS[] = {
    {LANGUAGE_ENGLISH,
     L"This installer is damaged: its contents do not match their checksum. It may have been altered, or the "
     L"download did not finish.\r\n\r\nNothing has been installed. Please download the installer again.",
     L"The installer cannot place its files in the temporary folder. Check that the folder named by TEMP "
     L"exists and has free space.\r\n\r\nNothing has been installed."},
    {LANGUAGE_GERMAN,
     L"Dieses Installationsprogramm ist besch\u00e4digt: Sein Inhalt stimmt nicht mit seiner Pr\u00fcfsumme "
     L"\u00fcberein. Es wurde m\u00f6glicherweise ver\u00e4ndert oder nicht vollst\u00e4ndig heruntergeladen."
     L"\r\n\r\nEs wurde nichts installiert. Laden Sie das Installationsprogramm bitte erneut herunter.",
     L"Das Installationsprogramm kann seine Dateien nicht im tempor\u00e4ren Ordner ablegen. Pr\u00fcfen Sie, ob "
     L"der unter TEMP angegebene Ordner vorhanden ist und gen\u00fcgend freien Speicherplatz hat.\r\n\r\nEs "
     L"wurde nichts installiert."},
    {LANGUAGE_FRENCH,
     L"Ce programme d'installation est endommag\u00e9 : son contenu ne correspond pas \u00e0 sa somme de "
     L"contr\u00f4le. Il a peut-\u00eatre \u00e9t\u00e9 modifi\u00e9, ou le t\u00e9l\u00e9chargement n'est pas "
     L"all\u00e9 jusqu'au bout.\r\n\r\nRien n'a \u00e9t\u00e9 install\u00e9. Veuillez t\u00e9l\u00e9charger "
     L"\u00e0 nouveau le programme d'installation.",
     L"Le programme d'installation ne peut pas placer ses fichiers dans le dossier temporaire. V\u00e9rifiez que "
     L"le dossier indiqu\u00e9 par TEMP existe et dispose d'espace libre.\r\n\r\nRien n'a \u00e9t\u00e9 "
     L"install\u00e9."},
    {LANGUAGE_HUNGARIAN,
     L"Ez a telep\u00edt\u0151program s\u00e9r\u00fclt: a tartalma nem egyezik az ellen\u0151rz\u0151\u00f6sszeg\u00e9vel. "
     L"Lehet, hogy m\u00f3dos\u00edtott\u00e1k, vagy a let\u00f6lt\u00e9s nem fejez\u0151d\u00f6tt be.\r\n\r\n"
     L"Semmi sem lett telep\u00edtve. T\u00f6ltse le \u00fajra a telep\u00edt\u0151programot.",
     L"A telep\u00edt\u0151program nem tudja elhelyezni a f\u00e1jljait az ideiglenes mapp\u00e1ban. Ellen\u0151rizze, "
     L"hogy a TEMP v\u00e1ltoz\u00f3ban megadott mappa l\u00e9tezik-e, \u00e9s van-e rajta el\u00e9g szabad "
     L"hely.\r\n\r\nSemmi sem lett telep\u00edtve."},
};

}  // namespace

struct SINGLEFILE::SOURCE {
    OWNFILE own;
    PAYLOAD::TRAILER trailer;
    std::vector<PAYLOAD::ITEM> items;
};

SINGLEFILE::~SINGLEFILE()
{
    Finish();
}

SINGLEFILE::STATE SINGLEFILE::Fail(STATE state, const std::string &why)
{
    reason = why;
    LogPrintf("SINGLEFILE: %s\n", why.c_str());
    RemoveFolder();
    PAYLOAD::ClearParts();
    return state;
}

SINGLEFILE::STATE SINGLEFILE::Open()
{
    SOURCE source;
    OWNFILE &own = source.own;
    PAYLOAD::TRAILER &t = source.trailer;
    std::vector<PAYLOAD::ITEM> &items = source.items;
    if (!own.Ok())
        return NONE;
    unsigned char head[4096];
    size_t headsize = size_t(own.size < sizeof(head) ? own.size : sizeof(head));
    PAYLOAD::PEINFO pe;
    std::string error;
    if (!own.ReadAt(0, head, headsize) || !PAYLOAD::ParsePe(head, headsize, pe, error))
        return NONE;
    unsigned char length[4];
    if (pe.StringTableAt != 0 && own.ReadAt(pe.StringTableAt, length, 4))
        PAYLOAD::ExtendImage(pe, uint32_t(length[0]) | uint32_t(length[1]) << 8 | uint32_t(length[2]) << 16 |
                                     uint32_t(length[3]) << 24);
    uint64_t end = 0;
    if (!PAYLOAD::ContentEnd(pe, own.size, end, error))
        return Fail(DAMAGED, "the installer's file is damaged: " + error);
    // A plain program ends with its image (and at most the padding before a signature).
    if (end <= pe.ImageEnd + 7)
        return NONE;

    unsigned char tail[PAYLOAD::TRAILER_SIZE + 8];
    size_t tailsize = size_t(end < sizeof(tail) ? end : sizeof(tail));
    if (!own.ReadAt(end - tailsize, tail, tailsize) || !PAYLOAD::FindTrailer(tail, tailsize, end, t, error))
        return Fail(DAMAGED, "the installer's file is damaged: " +
                                 (error.empty() ? std::string("the data behind the program is no payload") : error));
    if (t.Start < pe.ImageEnd || t.Start > MAX_STUB)
        return Fail(DAMAGED, "the installer's file is damaged: its payload overlaps the program");
    LogPrintf("SINGLEFILE: payload of %llu bytes at %llu\n", (unsigned long long)t.Size, (unsigned long long)t.Start);

    // All of it is checked before any of it is used.
    {
        PAYLOAD::SHA256 hash;
        if (!hash.Ok())
            return Fail(DAMAGED, "the payload's checksum cannot be computed");
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[PIECE]);
        for (uint64_t at = 0; at < t.Size;) {
            size_t n = size_t(t.Size - at < PIECE ? t.Size - at : PIECE);
            if (!own.ReadAt(t.Start + at, buffer.get(), n))
                return Fail(DAMAGED, "the installer's file cannot be read: " + LastErrorText());
            hash.Update(buffer.get(), n);
            at += n;
        }
        unsigned char digest[PAYLOAD::SHA256_SIZE];
        hash.Final(digest);
        if (memcmp(digest, t.Sha256, sizeof(digest)) != 0)
            return Fail(DAMAGED, "the payload does not match its SHA-256 checksum (" +
                                     PAYLOAD::Hex(t.Sha256, sizeof(digest)) + " recorded, " +
                                     PAYLOAD::Hex(digest, sizeof(digest)) +
                                     " found): the file is damaged or was altered; nothing was installed");
    }
    LogPrintf("SINGLEFILE: payload checksum verified\n");

    std::string directory(size_t(t.Size < 4096 ? t.Size : 4096), '\0');
    size_t needed = 0;
    for (;;) {
        if (!own.ReadAt(t.Start, &directory[0], directory.size()))
            return Fail(DAMAGED, "the installer's file cannot be read: " + LastErrorText());
        if (PAYLOAD::ParseDirectory(reinterpret_cast<const unsigned char *>(directory.data()), directory.size(), t.Size,
                                    items, needed, error))
            break;
        if (needed <= directory.size() || needed > t.Size)
            return Fail(DAMAGED, "the installer's file is damaged: " + error);
        directory.resize(needed);
    }
    return Place(source);
}

SINGLEFILE::STATE SINGLEFILE::Place(SOURCE &source)
{
    OWNFILE &own = source.own;
    const PAYLOAD::TRAILER &t = source.trailer;
    std::string error;

    // The plain setup program: this file's image with the header fields that signing the
    // whole file changed set back, and the stub's own signature behind it.
    std::string stub;
    for (const PAYLOAD::ITEM &item : source.items) {
        if (item.Kind != PAYLOAD::FILE_STUB)
            continue;
        std::string recipebytes(size_t(item.Size), '\0');
        PAYLOAD::STUBRECIPE recipe;
        if (item.Size > MAX_STUB || !own.ReadAt(t.Start + item.Offset, &recipebytes[0], recipebytes.size()) ||
            !PAYLOAD::ParseRecipe(reinterpret_cast<const unsigned char *>(recipebytes.data()), recipebytes.size(),
                                  recipe, error))
            return Fail(DAMAGED, "the installer's file is damaged: " + error);
        if (recipe.ImageLength > t.Start)
            return Fail(DAMAGED, "the installer's file is damaged: its setup program is longer than its image");
        stub.assign(size_t(recipe.ImageLength), '\0');
        if (!own.ReadAt(0, &stub[0], stub.size()))
            return Fail(DAMAGED, "the installer's file cannot be read: " + LastErrorText());
        PAYLOAD::PEINFO pe;
        PAYLOAD::ParsePe(reinterpret_cast<const unsigned char *>(stub.data()), stub.size(), pe, error);
        PAYLOAD::ApplyRecipeHeader(pe, recipe, reinterpret_cast<unsigned char *>(&stub[0]), stub.size());
        stub += recipe.Tail;
        PAYLOAD::SHA256 hash;
        hash.Update(stub.data(), stub.size());
        unsigned char digest[PAYLOAD::SHA256_SIZE];
        hash.Final(digest);
        if (memcmp(digest, recipe.Sha256, sizeof(digest)) != 0)
            return Fail(DAMAGED, "the setup program inside the installer cannot be rebuilt: its checksum differs");
    }

    // A helper process that the system starts for this process's desktop on its first
    // use (Wine's desktop window, for one) inherits the current directory: started
    // inside the private folder, it would keep the folder from being removed.
    GetDesktopWindow();
    char temp[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TEMP", temp, sizeof(temp));
    DWORD attributes = n == 0 || n >= sizeof(temp) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(temp);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(FAILED, "the temporary folder (TEMP) is not set or does not exist");
    for (int attempt = 0; attempt < 8 && folder.IsNull(); attempt++) {
        unsigned char random[12];
        if (!RandomBytes(random, sizeof(random)))
            return Fail(FAILED, "no random name for the private folder: " + LastErrorText());
        STRING dir = STRING(temp) || "\\ArvexSetup-" || PAYLOAD::Hex(random, sizeof(random)).c_str();
        if (CreateDirectoryA(dir.Buffer, nullptr))
            folder = dir;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            return Fail(FAILED, std::string("the private folder ") + dir.Buffer + " cannot be made: " + LastErrorText());
    }
    if (folder.IsNull())
        return Fail(FAILED, "no private folder could be made below the temporary folder");

    if (!PlaceFile("setup.exe", source, stub, 0, 0))
        return FAILED;
    for (const PAYLOAD::ITEM &item : source.items) {
        if (item.Kind == PAYLOAD::FILE_PLACED && !PlaceFile(item.Name.c_str(), source, std::string(), t.Start + item.Offset, item.Size))
            return FAILED;
    }
    for (const PAYLOAD::ITEM &item : source.items) {
        if (item.Kind != PAYLOAD::FILE_ARCHIVE)
            continue;
        PAYLOAD::PART part;
        part.Name = item.Name;
        part.File = own.utf8;
        part.Offset = t.Start + item.Offset;
        part.Size = item.Size;
        PAYLOAD::PlacePart(part);
        LogPrintf("SINGLEFILE: %s read in place, %llu bytes at %llu\n", item.Name.c_str(), (unsigned long long)part.Size,
                  (unsigned long long)part.Offset);
    }
    program = folder || "\\setup.exe";
    lock = own.handle;
    own.handle = INVALID_HANDLE_VALUE;
    LogPrintf("SINGLEFILE: %u files placed in %s\n", unsigned(placed.size()), folder.Buffer);
    return READY;
}

// Writes data, or size bytes of the own file from offset, as folder\name.
bool SINGLEFILE::PlaceFile(const char *name, SOURCE &source, const std::string &data, unsigned long long offset,
                           unsigned long long size)
{
    STRING path = folder || "\\" || name;
    HANDLE h = CreateFileA(path.Buffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Fail(FAILED, std::string(path.Buffer) + " cannot be made: " + LastErrorText());
        return false;
    }
    placed.push_back(path);
    bool ok = true;
    if (!data.empty()) {
        ok = WriteAll(h, data.data(), data.size());
    } else {
        std::unique_ptr<char[]> buffer(new char[PIECE]);
        for (unsigned long long at = 0; ok && at < size;) {
            size_t n = size_t(size - at < PIECE ? size - at : PIECE);
            ok = source.own.ReadAt(offset + at, buffer.get(), n) && WriteAll(h, buffer.get(), n);
            at += n;
        }
    }
    std::string why = ok ? std::string() : LastErrorText();
    if (!CloseHandle(h) && ok) {
        ok = false;
        why = LastErrorText();
    }
    if (!ok)
        Fail(FAILED, std::string(path.Buffer) + " cannot be written: " + why);
    return ok;
}

void SINGLEFILE::RemoveFolder()
{
    for (const STRING &f : placed) {
        if (!DeleteFileA(f.Buffer)) {
            LogPrintf("SINGLEFILE: %s stays until the next restart: %s\n", f.Buffer, LastErrorText().c_str());
            MoveFileExA(f.Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        }
    }
    placed.clear();
    // What the run added to the folder (a hook's own files) goes with it; links are not
    // followed, folders below it are left.
    if (!folder.IsNull()) {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder || "\\*").Buffer, &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
                    STRING f = folder || "\\" || found.cFileName;
                    SetFileAttributesA(f.Buffer, FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(f.Buffer);
                }
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
    }
    // A program the run started (a shell helper that makes a link, say) may still be
    // using the folder as its current directory for a moment.
    bool removed = folder.IsNull() || RemoveDirectoryA(folder.Buffer);
    for (int attempt = 0; !removed && attempt < 30; attempt++) {
        Sleep(100);
        removed = RemoveDirectoryA(folder.Buffer) || GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if (!removed) {
        LogPrintf("SINGLEFILE: %s stays until the next restart: %s\n", folder.Buffer, LastErrorText().c_str());
        MoveFileExA(folder.Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    folder = STRING();
    program = STRING();
}

void SINGLEFILE::Finish()
{
    if (lock) {
        CloseHandle(static_cast<HANDLE>(lock));
        lock = nullptr;
    }
    if (folder.IsNull())
        return;
    PAYLOAD::ClearParts();
    // The language library was loaded from the folder; nothing needs it any more.
    if (App.hResource && App.hResource != App.hInstance) {
        FreeLibrary(static_cast<HMODULE>(App.hResource));
        App.hResource = App.hInstance;
    }
    LogPrintf("SINGLEFILE: removing %s\n", folder.Buffer);
    // A folder that is the current directory cannot be removed.
    char temp[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TEMP", temp, sizeof(temp));
    if (n > 0 && n < sizeof(temp))
        SetCurrentDirectoryA(temp);
    RemoveFolder();
}

void SINGLEFILE::ShowRefusal(STATE state) const
{
    const REFUSAL *r = &REFUSALS[0];
    for (const REFUSAL &candidate : REFUSALS)
        if (candidate.language == App.Language)
            r = &candidate;
    MessageBoxW(nullptr, state == DAMAGED ? r->damaged : r->failed, L"Setup", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
