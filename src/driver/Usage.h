// The two long arguments of the converter: --help and --version.
#pragma once

// When the first argument is exactly "--help" or "--version", prints the
// usage text or the version on standard output and returns true; the run
// then ends with status 0. Anywhere else, and in any other spelling, they
// are ordinary arguments for the scan (-o --help names the target "--help").
[[nodiscard]] bool answerHelpOrVersion(int argc, const char* const argv[]);
