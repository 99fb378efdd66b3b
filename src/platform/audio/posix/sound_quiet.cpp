// posix/sound_quiet.cpp: libasound's errors handed to a function that drops
// them (see sound_quiet.h). SDL loads the same library later and finds the
// handler in place. No libasound, nothing to do.
#include <dlfcn.h>

#include "platform/audio/sound_quiet.h"

namespace {

void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_sound_system()
{
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using handler_type = void (*)(const char*, int, const char*, int, const char*, ...);
    using setter_type = int (*)(handler_type);
    void* symbol = dlsym(library, "snd_lib_error_set_handler");
    if (symbol) reinterpret_cast<setter_type>(symbol)(drop_alsa_error);
    // The library stays loaded: SDL and the handler need it until the end.
}
