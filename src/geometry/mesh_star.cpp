// Placeholder until the star mesh lands: an empty list.
#include "geometry/mesh.h"

void build_star() {}
Mesh star_mesh() { return {nullptr, 0, GL_POLYGON}; }
