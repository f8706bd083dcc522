// How a folder tells its entries apart. Most folders of a Linux system
// compare names byte for byte; FAT, exFAT, NTFS and SMB mounts, an ext4
// folder with the casefold attribute, a default macOS disk and every Windows
// folder take "OUT.IDX" and "out.idx" for one entry (and Windows drops the
// trailing dots and spaces of a name as well). Two outputs named so would be
// written one over the other.
#pragma once

// True when `folder` takes names that differ only in letter case for one
// entry: asked of the file system where it can tell (a folder attribute, the
// kind of mount), otherwise found out from an entry the folder holds, which
// is looked up again under its other case. A folder that can tell nothing
// (empty, or not to be listed) counts as one that compares bytes.
bool folderFoldsCase(const char* folder);

// True when `first` and `second` name one entry in a folder that folds
// case: equal but for ASCII letter case (on Windows, as the system compares
// names, with the trailing dots and spaces of each dropped).
bool entriesMatchFolded(const char* first, const char* second);

// For two names of `folder` that both lead to an existing entry and match
// folded, though their file numbers differ (some file systems give each
// spelling a number of its own): true unless the folder lists both
// spellings, that is, unless they are two entries.
bool listedAsOneEntry(const char* folder, const char* first, const char* second);
