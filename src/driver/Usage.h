// The two long arguments of the converter: --help and --version.
#pragma once

enum class FirstArgument { other, helpOrVersion };

// When the first argument is exactly "--help" or "--version", prints the
// usage text or the version on standard output, and the run then ends.
// Anywhere else, and in any other spelling, they are ordinary arguments for
// the scan (-o --help names the target "--help").
[[nodiscard]] FirstArgument answerHelpOrVersion(int argc, const char* const argv[]);
