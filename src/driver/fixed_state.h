// fixed_state.h: the OpenGL state that stays the same for the whole run.
//
// set_fixed_state() sets, in the current context, the projection (60 degrees,
// 4:3, near 0.5, far 400), face culling, the perspective hint, colour material
// on the front's ambient and diffuse, the depth function, the clear depth,
// filled polygons and 2D texturing, and leaves the model-view matrix current
// and loaded with the identity. The viewport is the caller's. Main thread (or
// the thread that owns the context), after the viewport is set: reshape on
// the desktop, once at start-up in the page.
#pragma once

void set_fixed_state();
