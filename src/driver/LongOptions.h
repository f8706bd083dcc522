// Long options: an argument "--NAME" (or "--NAME=VALUE", or "--NAME" then
// the next argument, for an option that takes a value), the names lower case
// exactly as documented. Shared by every program's scan.
#pragma once

#include <cstddef>

struct LongOption {
    const char* name;  // without the leading "--"
    bool takesValue;
};

struct LongOptionMatch {
    int option = -1;                  // index in the table; -1: not a long option of the table
    const char* inlineValue = nullptr;  // the text after '=', when the argument holds its value
};

// Which option of `table` the argument names. "--name=value" only for an
// option that takes a value; anything else that begins with "--" (another
// case, another name, a value given to an option that takes none) matches
// none and is left to the scan's usual handling of the letter '-'.
LongOptionMatch matchLongOption(const char* argument, const LongOption* table, std::size_t count);
