// The converter's words for an output file that failed.
#include "gp32/OutputFile.h"

#include "messages/Messages.h"

namespace {

void cannotOpen(const char* path, int /*error*/)
{
    messages::targetCannotOpen(path);
}

constexpr WriteComplaints converterComplaints{cannotOpen, messages::targetNotWrittenWhole, messages::sameFile};

}  // namespace

OutputFile::OutputFile() : BufferedWriter(converterComplaints) {}
