// The checks of a run that come before anything is read or written.
#pragma once

#include "driver/RunSettings.h"
#include "gp32/ColorKey.h"

// An option that stood last without its value: its letter as typed, or the
// long option as typed (at most one is given). True when there was one,
// after the complaint.
[[nodiscard]] bool refuseMissingValue(char letter, const char* longOption);

// Options given that the run will not use are noted, in a fixed order: -r,
// -pgp32 and --use-palette without -8, -t with -8, --reduce without -8,
// --colors without --reduce. A notice only: the run goes on.
void noteIdleOptions(const RunSettings& settings);

// The array name of the C source (-t without -8) must be a C identifier: an
// ASCII letter or '_', then ASCII letters, digits and '_'. Anything else
// would be pasted into the user's build as it stands. True when the name is
// refused, after the complaint.
[[nodiscard]] bool refuseBadArrayName(const RunSettings& settings);

// The colour of --key, when given, into `key`; true when it is not six
// hexadecimal digits, after the complaint.
[[nodiscard]] bool refuseBadColorKey(const RunSettings& settings, ColorKey& key);

// The number of --colors, when given, into `colors` (which keeps its value
// otherwise); true when it is not a count from 2 to 256, after the
// complaint. Checked even where --reduce does not act: a mistyped count is
// said at once rather than found out on the day --reduce comes into play.
[[nodiscard]] bool refuseBadColorCount(const RunSettings& settings, int& colors);

// No output may be the source, the two outputs may not be one file, no
// output may be the palette file of --use-palette, and no output may be the
// file or pipe the messages go to. True when the run is refused, after the
// complaint; nothing has been opened then.
[[nodiscard]] bool refuseClashingFiles(const RunSettings& settings);

// No output follows a symbolic link that lies in a shared folder (sticky and
// writable by all, as /tmp is) and belongs neither to the user nor to the
// folder's owner: another user may have planted it there to lead the output
// onto one of the user's own files. The kernel refuses to follow such links
// for the same reason (fs.protected_symlinks), but a replaced target is
// reached by its name, not through the link, so the rule is applied here.
// True when the run is refused, after the complaint; nothing has been opened
// then.
[[nodiscard]] bool refusePlantedLinks(const RunSettings& settings);
