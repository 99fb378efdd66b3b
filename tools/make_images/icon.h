// The program's icon, drawn from the title art: the title's banner ("PRISM
// WEATHER" on its ink plate edged with a rainbow of light) over the title's fan of
// spectral beams, inside a hexagon of deep indigo, a prism's face; outside
// the hexagon the icon is transparent.
#pragma once
#include <string>

// Writes the icon, size x size pixels, as an RGBA PNG; false when it cannot.
bool write_icon(const std::string& path, int size);
