#include "console/TerminalText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/Utf8.h"
#include "console/Windows1252.h"

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

char* writeEscaped(std::uint8_t byte, char* out)
{
    *out++ = '\\';
    *out++ = 'x';
    *out++ = hexDigits[byte >> 4];
    *out++ = hexDigits[byte & 15];
    return out;
}

bool isControl(std::uint8_t byte)
{
    return byte < 0x20 || byte == 0x7F;
}

bool isContinuation(std::uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at `text` (the shortest
// form, at most U+10FFFF, and no surrogate, which the program's own form of
// Windows names may carry but no terminal shows), or 0 when it is not one.
std::size_t utf8CharacterLength(const std::uint8_t* text, std::size_t left)
{
    char32_t code = 0;
    const std::size_t length = decodeUtf8(reinterpret_cast<const char*>(text), left, code);
    return code >= 0xD800 && code <= 0xDFFF ? 0 : length;
}

// A little stdio of its own: the pieces of one message are gathered and
// written in large blocks.
class Output {
public:
    explicit Output(TextSink sink) : sink_(sink) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for `count` bytes, at most `capacity` at once.
    char* room(std::size_t count)
    {
        if (used_ + count > sizeof buffer_)
            flush();
        return buffer_ + used_;
    }
    void commit(std::size_t count) { used_ += count; }
    void put(const char* bytes, std::size_t count)
    {
        while (count > 0) {
            const std::size_t n = count < sizeof buffer_ / 2 ? count : sizeof buffer_ / 2;
            std::memcpy(room(n), bytes, n);
            commit(n);
            bytes += n;
            count -= n;
        }
    }
    void flush()
    {
        if (used_ > 0)
            sink_.write(sink_.context, buffer_, used_);
        used_ = 0;
    }

    static constexpr std::size_t capacity = 1024;

private:
    TextSink sink_;
    std::size_t used_ = 0;
    char buffer_[2 * capacity];
};

// The message's own text, `count` bytes of it.
void putText(Output& out, bool asUtf8, const char* text, std::size_t count)
{
    if (!asUtf8) {
        out.put(text, count);
        return;
    }
    constexpr std::size_t piece = Output::capacity / utf8BytesPerWindows1252Byte;
    for (std::size_t done = 0; done < count; done += piece) {
        const std::size_t n = count - done < piece ? count - done : piece;
        out.commit(windows1252ToUtf8(text + done, n, out.room(n * utf8BytesPerWindows1252Byte)));
    }
}

// An argument, in its shown form, padded to `width` as printf pads it.
void putShown(Output& out, TerminalKind kind, const char* text, std::size_t count, int width, bool leftAligned)
{
    // A UTF-8 character is never cut between two pieces: a piece ends short
    // of the last four bytes only where the text does.
    constexpr std::size_t piece = Output::capacity / shownBytesPerByte;
    std::size_t shown = 0;
    char scratch[Output::capacity];
    // The padding needs the shown length first: a short argument, which
    // every message's is, is formed once in `scratch`.
    if (width > 0 && count <= piece) {
        shown = shownForm(kind, text, count, scratch);
        const std::size_t pad = static_cast<std::size_t>(width) > shown ? static_cast<std::size_t>(width) - shown : 0;
        if (!leftAligned)
            for (std::size_t i = 0; i < pad; ++i)
                out.put(" ", 1);
        out.put(scratch, shown);
        if (leftAligned)
            for (std::size_t i = 0; i < pad; ++i)
                out.put(" ", 1);
        return;
    }
    std::size_t done = 0;
    while (done < count) {
        std::size_t n = count - done < piece ? count - done : piece;
        // Back up to the start of a character so that it stays whole.
        if (done + n < count && kind == TerminalKind::utf8) {
            std::size_t back = 0;
            while (back < 3 && back < n && isContinuation(static_cast<std::uint8_t>(text[done + n - back])))
                ++back;
            if (back < n)
                n -= back;
        }
        out.commit(shownForm(kind, text + done, n, out.room(n * shownBytesPerByte)));
        done += n;
    }
}

// One conversion of a printf format, as read by parseConversion().
struct Conversion {
    char spec[32];  // the conversion as printf is to see it, '*' resolved
    std::size_t specLength = 0;
    bool leftAligned = false;
    int width = -1;
    int precision = -1;
    char length[3] = {};  // hh, h, l, ll, z, j, t, L
    char type = 0;
};

void appendSpec(Conversion& c, const char* text, std::size_t count)
{
    if (c.specLength + count < sizeof c.spec) {
        std::memcpy(c.spec + c.specLength, text, count);
        c.specLength += count;
        c.spec[c.specLength] = '\0';
    }
}

void appendNumber(Conversion& c, int value)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    if (n > 0)
        appendSpec(c, digits, static_cast<std::size_t>(n));
}

// Reads the conversion that starts after a '%' at `at`; returns where the
// format goes on. A '*' width or precision takes its int from `arguments`.
const char* parseConversion(const char* at, Conversion& c, va_list& arguments)
{
    appendSpec(c, "%", 1);
    while (*at != '\0' && std::strchr("-+ #0", *at) != nullptr) {
        c.leftAligned = c.leftAligned || *at == '-';
        appendSpec(c, at++, 1);
    }
    if (*at == '*') {
        c.width = va_arg(arguments, int);
        if (c.width < 0) {
            c.leftAligned = true;
            c.width = -c.width;
            appendSpec(c, "-", 1);
        }
        appendNumber(c, c.width);
        ++at;
    } else if (*at >= '0' && *at <= '9') {
        c.width = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            c.width = c.width * 10 + (*at - '0');
            appendSpec(c, at, 1);
        }
    }
    if (*at == '.') {
        appendSpec(c, at++, 1);
        c.precision = 0;
        if (*at == '*') {
            c.precision = va_arg(arguments, int);
            if (c.precision < 0)
                c.precision = -1;  // as if there were none
            appendNumber(c, c.precision < 0 ? 0 : c.precision);
            ++at;
        } else {
            for (; *at >= '0' && *at <= '9'; ++at) {
                c.precision = c.precision * 10 + (*at - '0');
                appendSpec(c, at, 1);
            }
        }
    }
    std::size_t lengthCount = 0;
    while (*at != '\0' && std::strchr("hlzjtL", *at) != nullptr && lengthCount < 2) {
        c.length[lengthCount++] = *at;
        appendSpec(c, at++, 1);
    }
    c.type = *at;
    if (*at != '\0')
        appendSpec(c, at++, 1);
    return at;
}

bool lengthIs(const Conversion& c, const char* length)
{
    return std::strcmp(c.length, length) == 0;
}

// A number, as printf writes it alone.
void putNumber(Output& out, const Conversion& c, va_list& arguments)
{
    char text[512];
    int n = 0;
    switch (c.type) {
    case 'd':
    case 'i':
        if (lengthIs(c, "ll"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, long long));
        else if (lengthIs(c, "l"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, long));
        else if (lengthIs(c, "z") || lengthIs(c, "t"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, std::ptrdiff_t));
        else if (lengthIs(c, "j"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, std::intmax_t));
        else
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, int));
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (lengthIs(c, "ll"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, unsigned long long));
        else if (lengthIs(c, "l"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, unsigned long));
        else if (lengthIs(c, "z") || lengthIs(c, "t"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, std::size_t));
        else if (lengthIs(c, "j"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, std::uintmax_t));
        else
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, unsigned));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (lengthIs(c, "L"))
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, long double));
        else
            n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, double));
        break;
    case 'p':
        n = std::snprintf(text, sizeof text, c.spec, va_arg(arguments, void*));
        break;
    default:
        // Not a conversion printf knows: shown as written.
        out.put(c.spec, c.specLength);
        return;
    }
    if (n > 0)
        out.put(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

}  // namespace

std::size_t shownForm(TerminalKind kind, const char* text, std::size_t length, char* into)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    char* out = into;
    std::size_t i = 0;
    while (i < length) {
        const std::uint8_t byte = bytes[i];
        if (byte < 0x80) {
            if (isControl(byte))
                out = writeEscaped(byte, out);
            else
                *out++ = static_cast<char>(byte);
            ++i;
            continue;
        }
        switch (kind) {
        case TerminalKind::windows1252:
            *out++ = static_cast<char>(byte);
            ++i;
            break;
        case TerminalKind::other:
            if (byte < 0xA0)
                out = writeEscaped(byte, out);
            else
                *out++ = static_cast<char>(byte);
            ++i;
            break;
        case TerminalKind::utf8: {
            const std::size_t n = utf8CharacterLength(bytes + i, length - i);
            // C2 80 to C2 9F: the C1 controls, U+0080 to U+009F.
            const bool c1Control = n == 2 && byte == 0xC2 && bytes[i + 1] < 0xA0;
            if (n == 0 || c1Control) {
                const std::size_t bad = n == 0 ? 1 : n;
                for (std::size_t k = 0; k < bad; ++k)
                    out = writeEscaped(bytes[i + k], out);
                i += bad;
            } else {
                std::memcpy(out, bytes + i, n);
                out += n;
                i += n;
            }
            break;
        }
        }
    }
    return static_cast<std::size_t>(out - into);
}

namespace {

void writeToStream(void* stream, const char* bytes, std::size_t count)
{
    std::fwrite(bytes, 1, count, static_cast<std::FILE*>(stream));
}

}  // namespace

void printForTerminal(std::FILE* stream, TerminalKind kind, bool textAsUtf8, const char* format, va_list list)
{
    printForTerminal(TextSink{writeToStream, stream}, kind, textAsUtf8, format, list);
}

void printForTerminal(TextSink sink, TerminalKind kind, bool textAsUtf8, const char* format, va_list list)
{
    Output out(sink);
    va_list arguments;
    va_copy(arguments, list);
    const char* at = format;
    while (*at != '\0') {
        const char* percent = std::strchr(at, '%');
        const std::size_t literal = percent != nullptr ? static_cast<std::size_t>(percent - at) : std::strlen(at);
        putText(out, textAsUtf8, at, literal);
        if (percent == nullptr)
            break;
        at = percent + 1;
        if (*at == '%') {
            out.put("%", 1);
            ++at;
            continue;
        }
        Conversion c;
        at = parseConversion(at, c, arguments);
        if (c.type == 's') {
            const char* text = va_arg(arguments, const char*);
            if (text == nullptr)
                text = "(null)";
            std::size_t count = std::strlen(text);
            if (c.precision >= 0 && static_cast<std::size_t>(c.precision) < count)
                count = static_cast<std::size_t>(c.precision);
            putShown(out, kind, text, count, c.width, c.leftAligned);
        } else if (c.type == 'c') {
            const char letter = static_cast<char>(va_arg(arguments, int));
            putShown(out, kind, &letter, 1, c.width, c.leftAligned);
        } else if (c.type == '\0') {
            out.put(c.spec, c.specLength);  // a lone '%' at the end
        } else {
            putNumber(out, c, arguments);
        }
    }
    va_end(arguments);
}
