// Chooses the palette of a picture (or of several) whose colours do not fit:
// at most N entries, each a GP32 colour, for the colours of a histogram.
//
// A reduction, step by step (each header says more):
//   1. ColorHistogram: allocate(), then add() every pixel in runs, upright
//      (ColorDecoder::forEachRun() hands a view's runs over in the layouts
//      it takes; a keyed pixel goes in with alpha 0), or add() colours with
//      their weights.
//   2. choosePalette(), entry 0 kept when the histogram sawTransparent()
//      (or a key was met).
//   3. NearestEntry: allocate(), reset(palette, firstColor, entryCount),
//      then mapRun() each run, upright, into its index bytes, transparent
//      pixels taking 0; with dithering, ErrorDiffusion::row() onto a
//      PaletteTarget a row at a time, top row first. Onto a shared palette
//      the search starts at NearestEntry::firstOpaque(count).
//   4. psnrOf() the totals the mapping counted, for the message.
// The raw words and the C source are dithered by ErrorDiffusion onto a
// Gp32WordTarget or an Rgb565Target, without a palette.
#pragma once

#include "gp32/ColorEncoding.h"
#include "gp32/ColorHistogram.h"
#include "picture/PixelFormat.h"

struct ChosenPalette {
    Gp32Color palette[paletteEntryCount] = {};  // flag bit clear; 0 past the last entry
    int entryCount = 0;                        // entries used, entry 0 included
    int firstColor = 0;                        // 1 when entry 0 is kept for transparent pixels
};

// At most `mostEntries` (2 to 256) entries, entry 0 among them; with
// `keepEntryZero` entry 0 is 0x0000 and stands for transparent pixels only,
// and the colours take entries from 1. When the histogram's colours fit,
// each GP32 colour of the histogram is an entry of its own. Otherwise the
// grid of cells is split where the spread falls most, then refined by rounds
// of k-means; the result minimises (as far as those go) the summed squared
// distance of the 8-bit colours to their nearest entry, widened. Entries are
// distinct and in order of the weight they hold, most first. The same
// histogram gives the same palette on every machine. True when the memory
// of the working tables (a few MiB) cannot be had.
[[nodiscard]] bool choosePalette(const ColorHistogram& histogram, int mostEntries, bool keepEntryZero,
                                 ChosenPalette& chosen);
