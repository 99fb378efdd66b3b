// How a scaled picture reaches the screen, by renderer: the X server scales it
// on software renderers only; every other renderer blits and swaps, paced by
// the first swap control GLX offers. Renderer names as drivers report them.
#include <gtest/gtest.h>

#include "platform/gl/present_choice.h"

namespace {

constexpr const char* all_three = "GLX_ARB_create_context GLX_EXT_swap_control GLX_MESA_swap_control "
                                  "GLX_SGI_swap_control GLX_EXT_visual_info";

TEST(PresentChoice, ServerScalingOnSoftwareRenderersOnlyAndTheFirstSwapControlOffered)
{
    struct Case {
        const char* renderer;
        const char* extensions;
        bool server_scales;
        SwapControl swap_control;
    } cases[] = {
        // Software: the X server scales, no swap interval asked for.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", all_three, true, swap_control_none},
        {"softpipe", all_three, true, swap_control_none},
        {"Software Rasterizer", "", true, swap_control_none},
        {"Mesa X11", "", true, swap_control_none},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", all_three, true, swap_control_none},
        {"D3D12 (Microsoft Basic Render Driver)", all_three, true, swap_control_none},
        // Hardware (an LLVM in the name is the shader compiler, not llvmpipe).
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", all_three, false, swap_control_ext},
        {"Mesa DRI Intel(R) HD Graphics 4000 (IVB GT2)", "GLX_MESA_swap_control GLX_SGI_swap_control", false,
         swap_control_mesa},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", all_three, false, swap_control_ext},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "GLX_EXT_swap_control_tear GLX_SGI_swap_control", false,
         swap_control_sgi},
        {"NV134", "GLX_EXT_swap_control_tear", false, swap_control_none},  // a longer name is not the name
        {"SVGA3D; build: RELEASE;  LLVM;", "GLX_ARB_multisample", false, swap_control_none},
        {"virgl (Mesa Intel(R) UHD Graphics 620 (KBL GT2))", "GLX_MESA_swap_control", false, swap_control_mesa},
        // Windows: WGL's one swap control.
        {"AMD Radeon RX 6600", "WGL_EXT_swap_control", false, swap_control_wgl},
        {"llvmpipe (LLVM 15.0.7, 256 bits)", "WGL_EXT_swap_control", true, swap_control_none},
        // Nothing known: the blit.
        {"", all_three, false, swap_control_ext},
        {nullptr, nullptr, false, swap_control_none},
    };
    for (const Case& c : cases) {
        const PresentChoice choice = choose_present(c.renderer, c.extensions);
        EXPECT_EQ(choice.server_scales, c.server_scales) << (c.renderer ? c.renderer : "(null)");
        EXPECT_STREQ(swap_control_name(choice.swap_control), swap_control_name(c.swap_control))
            << (c.renderer ? c.renderer : "(null)") << " with " << (c.extensions ? c.extensions : "(null)");
    }
}

// The extension lists are matched word by word: a name that only begins or
// ends another one is not listed, and an empty name never is.
TEST(PresentChoice, ExtensionListedAsAWholeWordOnly)
{
    struct Case {
        const char* list;
        const char* name;
        bool listed;
    } cases[] = {
        {all_three, "GLX_EXT_swap_control", true},
        {all_three, "GLX_ARB_create_context", true},  // first word
        {all_three, "GLX_EXT_visual_info", true},     // last word
        {"GLX_EXT_swap_control_tear", "GLX_EXT_swap_control", false},
        {"XGLX_EXT_swap_control", "GLX_EXT_swap_control", false},
        {"GLX_EXT_swap_control_tear GLX_EXT_swap_control", "GLX_EXT_swap_control", true},
        {"", "GLX_EXT_swap_control", false},
        {nullptr, "GLX_EXT_swap_control", false},
        {all_three, "", false},
        {"", "", false},
        {" ", "", false},
        {all_three, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extension_listed(c.list, c.name), c.listed)
            << "\"" << (c.name ? c.name : "(null)") << "\" in \"" << (c.list ? c.list : "(null)") << "\"";
}

}  // namespace
