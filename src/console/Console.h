// The converter's messages, all printed through say(). Their texts are
// Windows-1252 and their bytes stay so wherever standard output goes to a
// file or a pipe, since scripts match on them. Only a terminal is given its
// own form: UTF-8 on a UTF-8 terminal (Linux, macOS), the code page set to
// 1252 for the run on a Windows console, and on every terminal the control
// characters of the arguments (file names, values, option letters) written
// out as \xHH, so that a name cannot move the cursor, retitle the window or
// clear the screen.
#pragma once

#include <cstdarg>

#include "console/PrintfFormat.h"

// printf to standard output. The format's own text is Windows-1252 and is
// shown as UTF-8 on a UTF-8 terminal; the arguments (file names, option
// letters) are printed as the bytes they are, but for the control
// characters a terminal is shown as \xHH (see console/TerminalText.h).
void say(const char* format, ...) GP32CONV_PRINTF_LIKE(1, 2);

// The same, for a caller that has the arguments as a va_list already.
void sayList(const char* format, va_list arguments);

// Looks once at where standard output goes and sets say() up for it, for the
// life of the object: one in main(), before the first message. Without one,
// as in the tests that run the converter in their own process, say() prints
// the Windows-1252 bytes unchanged.
class ConsoleSession {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;
};

// Puts back at once what a ConsoleSession changed in the console (on
// Windows its output code page), for a program that is being ended from
// outside (Ctrl-C, the console closed) and so runs no destructor: called by
// the console control handler (see files/PendingTemporaries.h), on a thread
// of its own.
void restoreConsoleAtExit();
