// The OpenGL room (platform/gl/): what the picture's presentation needs
// beyond OpenGL 1.1. present_choice.h, this header, chooses the path;
// gl_entry_points.h makes the calls beyond 1.1 callable, one file per system
// (posix/, win32/); gl_version.h reads GL_VERSION; framebuffer.h makes the
// offscreen framebuffer of the window's formats.
//
// present_choice.h: how a scaled picture reaches the screen, chosen from the
// OpenGL renderer's name and the GLX extensions.
//
// On a software renderer (Mesa's llvmpipe, softpipe, swrast and the like) the
// X server scales the picture (window/server_scaling.h): the server works on another
// processor while the next frame is drawn, and a software swap has no
// vertical sync to lose. On any other renderer OpenGL scales it (a blit) and
// the window is swapped, paced by a swap interval of 1 where the window
// system offers one: on X GLX_EXT_swap_control, else GLX_MESA_swap_control,
// else GLX_SGI_swap_control; on Windows WGL_EXT_swap_control. An unknown or
// empty renderer counts as hardware.
//
// choose_present is pure (any thread); the names match whole words of the
// extension list and, case aside, any part of the renderer's name.
#pragma once

enum SwapControl { swap_control_none, swap_control_ext, swap_control_mesa, swap_control_sgi, swap_control_wgl };

struct PresentChoice {
    bool server_scales;        // true on a software renderer
    SwapControl swap_control;  // swap_control_none on a software renderer
};

PresentChoice choose_present(const char* gl_renderer, const char* extensions);

// The extension's name ("GLX_EXT_swap_control"), "none" for swap_control_none.
const char* swap_control_name(SwapControl control);

// Whether a space-separated extension list (GL_EXTENSIONS, GLX's) holds the
// name as a whole word; false for a null list and for a null or empty name.
bool extension_listed(const char* list, const char* name);
