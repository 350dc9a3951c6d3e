// The PC font's glyph table as the web build carries it: rasterised from
// the font file on the build machine by the same code as the window face's
// (talvorin-glyphs) and compiled in, since the page has no font file.
#pragma once

#include "faces/text_mode/glyph_table.h"

namespace talvorin {

const GlyphTable& EmbeddedGlyphs();

}  // namespace talvorin
