// Placeholder until the globe mesh lands: an empty list.
#include "geometry/mesh.h"

void build_globe() {}
Mesh globe_mesh() { return {nullptr, 0, GL_TRIANGLES}; }
