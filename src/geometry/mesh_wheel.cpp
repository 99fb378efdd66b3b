// Placeholder until the wheel mesh lands: an empty list.
#include "geometry/mesh.h"

void build_wheel() {}
Mesh wheel_mesh() { return {nullptr, 0, GL_POLYGON}; }
