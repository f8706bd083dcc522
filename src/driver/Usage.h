// The converter's usage text, printed for --help.
#pragma once

const char* converterUsage();
