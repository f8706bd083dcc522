#include "files/RunFiles.h"

#include <cstring>

#include "files/FileIdentity.h"
#include "files/SameFile.h"

namespace {

// A run reads at most two inputs and writes at most two outputs; a few more
// slots cost nothing.
constexpr int mostFiles = 8;

struct KnownFile {
    char name[longestPathBytes];
    bool identityKnown;
    FileIdentity identity;
};

struct Record {
    KnownFile files[mostFiles];
    int count;
};

Record record;
bool recording = false;

// The next free slot, with `name` in it; nullptr when there is none.
KnownFile* note(const char* name)
{
    if (!recording || record.count == mostFiles)
        return nullptr;
    const std::size_t length = std::strlen(name);
    if (length >= longestPathBytes)
        return nullptr;
    KnownFile& known = record.files[record.count++];
    std::memcpy(known.name, name, length + 1);
    known.identityKnown = false;
    return &known;
}

}  // namespace

RunFiles::RunFiles()
{
    record.count = 0;
    recording = true;
}

RunFiles::~RunFiles()
{
    recording = false;
    record.count = 0;
}

namespace runfiles {

void noteInput(const char* name, std::FILE* file)
{
    if (KnownFile* known = note(name))
        known->identityKnown = file != nullptr && !identityOfOpenFile(file, known->identity);
}

void notePlaced(const char* name, const char* path)
{
    if (KnownFile* known = note(name))
        known->identityKnown = !identityOfName(path, known->identity);
}

const char* earlierFileAt(const char* name, const ResolvedName& target)
{
    if (!recording)
        return nullptr;
    FileIdentity now;
    const bool exists = !identityOfName(target.path, now);
    for (int i = 0; i < record.count; ++i) {
        const KnownFile& known = record.files[i];
        if (exists && known.identityKnown && known.identity == now)
            return known.name;
        // Some file systems give each spelling of one entry its own number.
        if (namesOneFile(name, known.name))
            return known.name;
    }
    return nullptr;
}

}  // namespace runfiles
