// Placeholder until the band mesh lands: an empty list.
#include "geometry/mesh.h"

void build_band() {}
Mesh band_mesh() { return {nullptr, 0, GL_TRIANGLES}; }
