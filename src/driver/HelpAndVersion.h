// --help and --version, for every program: only as the whole first argument.
#pragma once

enum class FirstArgument { other, helpOrVersion };

// When the first argument is exactly "--help" or "--version", prints `usage`
// or "PROGRAM VERSION" on standard output, and the run then ends. Anywhere
// else, and in any other spelling, they are ordinary arguments for the scan
// (-o --help names the target "--help").
[[nodiscard]] FirstArgument answerHelpOrVersion(int argc, const char* const argv[], const char* program,
                                                const char* usage);

// The status of a run that answered: 0 when the text reached standard output
// whole, 1 otherwise ("--help > /dev/full" fails).
int statusOfAnswer();
