// The version in GL_VERSION strings, as the OpenGL ES layer (ES 3 or 2, the
// border clamp from ES 3.2) and the on-screen scaling (desktop OpenGL 3.0)
// read it.
#include <gtest/gtest.h>

#include "platform/gl/gl_version.h"

TEST(GlVersion, ReadsDesktopAndEsStrings)
{
    struct Case {
        const char* text;
        long major, minor;
        bool es;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, false},
        {"3.0 Mesa 22.3.6", 3, 0, false},
        {"2.1", 2, 1, false},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, 2, true},
        {"OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", 3, 0, true},
        {"OpenGL ES 2.0 (WebGL 1.0)", 2, 0, true},
        {"OpenGL ES 10.12", 10, 12, true},  // numbers of more than one digit
        {"4", 4, 0, false},                 // no minor
        {"OpenGL ES-CM 1.1", 0, 0, false},  // not a prefix it knows
        {"", 0, 0, false},
        {nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        const GlVersion v = gl_version_of(c.text);
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.es, c.es);
    }
    EXPECT_TRUE(gl_version_at_least(gl_version_of("OpenGL ES 3.2"), 3, 2));
    EXPECT_FALSE(gl_version_at_least(gl_version_of("OpenGL ES 3.1"), 3, 2));
    EXPECT_TRUE(gl_version_at_least(gl_version_of("4.0"), 3, 2));
    EXPECT_FALSE(gl_version_at_least(gl_version_of("2.9"), 3, 0));
}
