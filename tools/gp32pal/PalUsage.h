// gp32pal's usage text, printed for --help.
#pragma once

const char* paletteBuilderUsage();
