// gl_entry_points.h: the OpenGL calls beyond 1.1 that the picture's
// framebuffer and its scaling use (glGenFramebuffers and the other framebuffer
// and renderbuffer calls, glBlitFramebuffer, glClipControl), made callable by
// their usual names; one file per system.
//
// On Linux libGL exports them and there is nothing to load
// (posix/gl_entry_points.cpp). On Windows opengl32.dll exports OpenGL 1.1
// only: win32/gl_entry_points.cpp defines the calls itself, each forwarding to
// the driver's entry point that load_gl_entry_points fetched with
// wglGetProcAddress.
//
// Main thread, with the context current, once at start-up before any of the
// calls (present_open); the entry points belong to that context's driver.
// Returns false, with the calls left unusable, when any of them is missing.
#pragma once

bool load_gl_entry_points();
