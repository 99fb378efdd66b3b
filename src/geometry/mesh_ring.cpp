// Placeholder until the ring mesh lands: an empty list.
#include "geometry/mesh.h"

void build_ring() {}
Mesh ring_mesh() { return {nullptr, 0, GL_POLYGON}; }
