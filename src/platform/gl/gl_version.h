// gl_version.h: the version number in an OpenGL GL_VERSION string.
//
// Desktop OpenGL begins with the number ("4.5 (Compatibility Profile) Mesa
// 22.3.6"); OpenGL ES begins with "OpenGL ES " and then the number ("OpenGL
// ES 3.2 Mesa 22.3.6", "OpenGL ES 3.0 (WebGL 2.0)"). gl_version_of reads
// both: major and minor as written, es set for OpenGL ES. A null string, or
// one that does not begin with a number where one is expected, reads as
// version 0.0; a number without ".minor" has minor 0. Pure string work: any
// thread, no OpenGL call (the caller passes glGetString(GL_VERSION)).
#pragma once

#include <cstdlib>
#include <cstring>

struct GlVersion {
    long major;
    long minor;
    bool es;
};

inline GlVersion gl_version_of(const char* text)
{
    GlVersion version = {0, 0, false};
    if (!text) return version;
    const char es_prefix[] = "OpenGL ES ";
    if (std::strncmp(text, es_prefix, sizeof es_prefix - 1) == 0) {
        version.es = true;
        text += sizeof es_prefix - 1;
    }
    if (*text < '0' || *text > '9') return version;
    char* end = nullptr;
    version.major = std::strtol(text, &end, 10);
    if (*end == '.' && end[1] >= '0' && end[1] <= '9') version.minor = std::strtol(end + 1, nullptr, 10);
    return version;
}

// Whether the version is at least major.minor.
inline bool gl_version_at_least(const GlVersion& version, long major, long minor)
{
    return version.major > major || (version.major == major && version.minor >= minor);
}
