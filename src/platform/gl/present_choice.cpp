// present_choice.cpp: the presentation path from the renderer's name. See
// present_choice.h.
#include "platform/gl/present_choice.h"

#include <cctype>
#include <cstring>

namespace {

// Parts of the GL_RENDERER of renderers that draw on the processor, lower
// case: Mesa's ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software
// Rasterizer" of swrast, "Mesa X11" of its Xlib driver, "SWR (LLVM ...)"),
// Apple's and Windows' (WARP under WSL: "D3D12 (Microsoft Basic Render
// Driver)").
const char* const software_names[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast",
                                      "mesa x11", "swr (",    "software renderer",   "basic render driver"};

bool contains_ignoring_case(const char* text, const char* lower_part)
{
    const size_t length = std::strlen(lower_part);
    for (const char* at = text; *at; ++at) {
        size_t i = 0;
        while (i < length && at[i] && std::tolower(static_cast<unsigned char>(at[i])) == lower_part[i]) ++i;
        if (i == length) return true;
    }
    return false;
}

// GLX's, then WGL's (a window system lists only its own).
const SwapControl offered_order[] = {swap_control_ext, swap_control_mesa, swap_control_sgi, swap_control_wgl};

}  // namespace

bool extension_listed(const char* list, const char* name)
{
    // An empty name is no extension (and would match at every place without
    // moving past it).
    if (!list || !name || !*name) return false;
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

PresentChoice choose_present(const char* gl_renderer, const char* extensions)
{
    if (gl_renderer)
        for (const char* name : software_names)
            if (contains_ignoring_case(gl_renderer, name)) return {true, swap_control_none};
    const char* list = extensions ? extensions : "";
    for (SwapControl control : offered_order)
        if (extension_listed(list, swap_control_name(control))) return {false, control};
    return {false, swap_control_none};
}

const char* swap_control_name(SwapControl control)
{
    switch (control) {
    case swap_control_ext: return "GLX_EXT_swap_control";
    case swap_control_mesa: return "GLX_MESA_swap_control";
    case swap_control_sgi: return "GLX_SGI_swap_control";
    case swap_control_wgl: return "WGL_EXT_swap_control";
    default: return "none";
    }
}
