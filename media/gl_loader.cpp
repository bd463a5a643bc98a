// Fills the sgl<Name> function pointers from the current OpenGL context
// through SDL_GL_GetProcAddress. Pointers are only valid while a context of
// the same driver is current.
#include "media/gl_loader.h"

#include <SDL.h>

#define SHREW_GL_DEFINE(type, name, required) type sgl##name = nullptr;
SHREW_GL_FUNCTIONS(SHREW_GL_DEFINE)
#undef SHREW_GL_DEFINE

bool LoadGlFunctions() {
    bool complete = true;
    // The driver exports each function as "gl" + name.
#define SHREW_GL_LOAD(type, name, required)                                    \
    sgl##name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));     \
    if (required && !sgl##name) complete = false;
    SHREW_GL_FUNCTIONS(SHREW_GL_LOAD)
#undef SHREW_GL_LOAD
    return complete;
}

void ClearGlFunctions() {
#define SHREW_GL_CLEAR(type, name, required) sgl##name = nullptr;
    SHREW_GL_FUNCTIONS(SHREW_GL_CLEAR)
#undef SHREW_GL_CLEAR
}
