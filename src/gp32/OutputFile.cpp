// The converter's words for an output file that failed.
#include "gp32/OutputFile.h"

#include <cerrno>
#include <cstring>

#include "console/Console.h"

namespace {

void cannotOpen(const char* path, int /*error*/)
{
    // The converter has always said "en lecture" here; scripts match on it.
    say("ERREUR : '%s' ne peut pas \xEAtre ouvert en lecture !\n\n", path);
}

void cannotWrite(const char* path, int error)
{
    // The old target is still there, untouched, so the reason is all there is
    // to say.
    say("ERREUR : '%s' n'a pas pu \xEAtre \xE9" "crit enti\xE8rement (%s).\n", path,
        std::strerror(error != 0 ? error : EIO));
}

constexpr WriteComplaints converterComplaints{cannotOpen, cannotWrite};

}  // namespace

OutputFile::OutputFile() : BufferedWriter(converterComplaints) {}
