// Whether two names are one file, so that no output is written over an
// input, over the other output, or over standard output.
#pragma once

// True when both names lead to one file (through any links; by device and
// inode, or on Windows by volume serial number and file index), or name one
// entry of one folder: "x" and "./x" for a file not made yet, and in a folder
// that ignores letter case (see FolderCase.h) "OUT.IDX" and "out.idx",
// whether the entry exists or not. A name that cannot be looked at matches
// nothing.
bool namesOneFile(const char* first, const char* second);

// True when `name` leads to the regular file or the pipe that standard
// output goes to. Devices, such as a terminal or the null device, are
// never that.
bool isStandardOutput(const char* name);
