// Text between the program's narrow encodings and UTF-16, the wide API's: the ANSI code
// page (the narrow API, the registry, the language library's texts) and UTF-8 (archive
// names, the packager's paths). Windows only. Bytes that do not convert come out as the
// system's replacement character; a null or empty text is an empty result.
#pragma once

#include <cstddef>
#include <string>

enum CODEPAGE { CODEPAGE_ANSI, CODEPAGE_UTF8 };

std::wstring WideText(const char *text, size_t length, CODEPAGE from);
std::wstring WideText(const std::string &text, CODEPAGE from);
std::string NarrowText(const wchar_t *text, size_t length, CODEPAGE to);
std::string NarrowText(const std::wstring &text, CODEPAGE to);

// UTF-8 in the ANSI code page; the text as it stands when it does not convert.
std::string AnsiFromUtf8(const std::string &text);
