// gp32pal's usage text and version, printed on request.
#pragma once

enum class PalFirstArgument { other, helpOrVersion };

// When the first argument is exactly "--help" or "--version", prints the
// usage text or the version on standard output; anywhere else they are
// ordinary arguments (unknown options).
[[nodiscard]] PalFirstArgument answerPalHelpOrVersion(int argc, const char* const argv[]);
