// Diagnostic log and assertion reports, shared by every module of both programs.
// The log is off until an option opens it; every line carries elapsed time and thread.
#pragma once

#include <cstdint>

// Acts on one logging option ("/LOGIT", "/LOG:n", "/NOASSERT", ...); 1 when it was one.
int LogOption(const char *arg);

// One line to the log (and debugger output); 1 when written, 0 when logging is off.
int LogPrintf(const char *fmt, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Whether a message number passes a level mask: its low four bits (level) are not above
// the mask's, and a number of 16 or more shares a category bit with the mask.
int LogLevelPasses(int msgno, int mask);

// 1 while "/NOASSERT" has turned the report boxes off.
int LogQuietAssertions();
// Turns the report boxes off (1) or on (0), whatever "/NOASSERT" did before.
void SetQuietAssertions(int quiet);

// As LogPrintf, but only when msgno passes the level mask.
int LogPrintfLevel(int msgno, const char *fmt, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Reports a false condition (log, assert.log, question box); 1 to continue, 0 when declined.
int AssertCondition(int cond, const char *condtext, const char *file, int line, const char *info, int quiet);

// As AssertCondition with a false condition, the information text formatted from fmt.
int AssertFailFormat(const char *condtext, const char *file, int line, int quiet, const char *fmt, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 5, 6)))
#endif
    ;

// The report's caption (the application title) and its language (LANGUAGE_GERMAN, else English).
void SetAssertCaption(const char *caption);
void SetAssertLanguage(int language);

// Lets tests watch reports; called for every failed condition before anything else happens.
// While a hook is set no report box is shown (as with the quiet flag), so tests never block.
typedef void (*ASSERTHOOK)(const char *condtext, const char *file, int line, const char *info);
void SetAssertHook(ASSERTHOOK hook);

// The condition's own text is the report's condition text.
#define ARVEX_ASSERT(cond, info) AssertCondition((cond) ? 1 : 0, #cond, __FILE__, __LINE__, (info), 0)
#define ARVEX_ASSERT_QUIET(cond, info) AssertCondition((cond) ? 1 : 0, #cond, __FILE__, __LINE__, (info), 1)
// The information text is formatted only when the condition fails.
#define ARVEX_ASSERTF(cond, ...) ((cond) ? 1 : AssertFailFormat(#cond, __FILE__, __LINE__, 0, __VA_ARGS__))
#define ARVEX_ASSERTF_QUIET(cond, ...) ((cond) ? 1 : AssertFailFormat(#cond, __FILE__, __LINE__, 1, __VA_ARGS__))
