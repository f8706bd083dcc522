/*
 * Finds one argument in the caller's table by exact name, taking the part before the first '=' as
 * the name and the rest as the value.
 */
#include "driver/LongOptions.h"

#include <cstring>

LongOptionMatch matchLongOption(const char* argument, const LongOption* table, std::size_t count)
{
    LongOptionMatch match;
    if (argument[0] != '-' || argument[1] != '-')
        return match;
    const char* name = argument + 2;
    const char* equals = std::strchr(name, '=');
    const std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    for (std::size_t index = 0; index < count; ++index) {
        const LongOption& option = table[index];
        // Equal lengths are required first, which keeps memcmp inside both names and stops a mere
        // prefix from matching.
        if (std::strlen(option.name) != length || std::memcmp(option.name, name, length) != 0)
            continue;
        if (equals != nullptr && !option.takesValue)
            return match;
        match.option = static_cast<int>(index);
        match.inlineValue = equals != nullptr ? equals + 1 : nullptr;
        return match;
    }
    return match;
}
