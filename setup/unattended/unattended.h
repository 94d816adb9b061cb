// The unattended mode: "/QUIET" installs, or with "-remove" removes, without any window
// or question, answering from its options, logging what it does and ending with an
// exit code that says what happened (setup/core/unattended.h lists them).
#pragma once

// TRUE when the command line asks for the unattended mode.
bool UnattendedRequested();
// Before the language library is loaded: -1 when one is there, else the exit code
// (logged), since the frame would report its absence in a message box.
int UnattendedLanguageCheck(const char *programpath);
// A run refused before anything was done: reason logged, code returned (or the log's own
// code when the log cannot be written).
int UnattendedRefusal(const char *reason, int code);
// Installs or removes as the command line says; the process exit code.
int UnattendedMain(const char *programpath);
