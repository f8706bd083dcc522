// The viewer's words for an output file that failed.
#include "gp32view/BufferedFile.h"

#include <cstring>

#include "gp32view/Complain.h"

namespace {

// An error of 0 carries no system reason, and strerror(0) would describe success in the middle of
// a failure message.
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

void sameFile(const char* path, const char* other)
{
    complain("'%s' and '%s' are the same file; the bitmap must go to another one", path, other);
}

// Filled by position: cannotOpen and cannotWrite have the same signature, so swapping them would
// still compile.
constexpr WriteComplaints viewerComplaints{cannotOpen, cannotWrite, sameFile};

}  // namespace

BufferedFile::BufferedFile() : BufferedWriter(viewerComplaints) {}
