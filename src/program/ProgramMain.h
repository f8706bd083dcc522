// What every program's main() does before and after its run, in one line:
//
//     int main(int argc, char* argv[]) { return runProgram(argc, argv, runConverter); }
//
// The console is set up for the messages (see console/Console.h) for the
// life of the run. On Windows the arguments are taken from the system's
// UTF-16 command line, not from `argv`, whose "ANSI" code page cannot hold
// every name (Japanese on a French Windows, an emoji), and handed to the run
// as UTF-8, the form every part of the program takes (the files layer turns
// names back into UTF-16 for the system: see files/WideName.h); and the
// console control handler is installed first of all, so that Ctrl-C or a
// closed console at any moment removes the run's temporary files and puts
// the console's code page back (see files/PendingTemporaries.h).
#pragma once

// A program's run: its exit status for its arguments (the program's name
// first).
using ProgramRun = int (*)(int argc, const char* const argv[]);

int runProgram(int argc, char* argv[], ProgramRun run);
