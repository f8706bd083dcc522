// The viewer's words for an output file that failed.
#include "gp32view/BufferedFile.h"

#include <cstring>

#include "gp32view/Complain.h"

namespace {

const char* reason(int error)
{
    return error != 0 ? std::strerror(error) : "write failed";
}

void cannotOpen(const char* path, int error)
{
    complain("cannot create '%s': %s", path, reason(error));
}

void cannotWrite(const char* path, int error)
{
    complain("could not write all of '%s': %s", path, reason(error));
}

constexpr WriteComplaints viewerComplaints{cannotOpen, cannotWrite};

}  // namespace

BufferedFile::BufferedFile() : BufferedWriter(viewerComplaints) {}
