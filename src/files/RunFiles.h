// The files one run of a program has read, and the outputs it has put in
// place so far. Just before an output replaces its target, the target is
// checked against them once more, whatever the names said when the run
// began: a folder that ignores letter case without saying so, or a name made
// meanwhile, may have led two names to one file. Only a run keeps this
// record: outside one (a test that calls a writer itself) nothing is kept and
// nothing is refused.
#pragma once

#include <cstdio>

#include "files/FilePath.h"

// Keeps the record while it lives: one in each program's run.
class RunFiles {
public:
    RunFiles();
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
};

namespace runfiles {

// An input of the run, `name` as the user gave it, open as `file`.
void noteInput(const char* name, std::FILE* file);

// An output just put in place under `name` (as given), at `path`.
void notePlaced(const char* name, const char* path);

// The name (as given) of a file this run has read or put in place that the
// target `name`, which leads to `target`, now is; nullptr when it is none.
const char* earlierFileAt(const char* name, const ResolvedName& target);

}  // namespace runfiles
