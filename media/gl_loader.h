// Our own small OpenGL loader: every GL entry point the renderer (and the
// sprite benchmark's raw floor) uses is fetched through SDL_GL_GetProcAddress
// into a function pointer named sgl<Name>. The prefix keeps the pointers clear
// of the system GL headers' own prototypes. Only media/ and the benchmark
// include this; the types and enums come from the Khronos core header.
#pragma once

#include <GL/glcorearb.h>

// X(type, name, required): a required function missing from the context makes
// loading fail; optional ones stay null and the renderer takes another path.
#define SHREW_GL_FUNCTIONS(X)                                                \
    X(PFNGLGETSTRINGPROC, GetString, true)                                   \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, true)                               \
    X(PFNGLGETERRORPROC, GetError, true)                                     \
    X(PFNGLVIEWPORTPROC, Viewport, true)                                     \
    X(PFNGLCLEARCOLORPROC, ClearColor, true)                                 \
    X(PFNGLCLEARPROC, Clear, true)                                           \
    X(PFNGLCOLORMASKPROC, ColorMask, true)                                   \
    X(PFNGLENABLEPROC, Enable, true)                                         \
    X(PFNGLDISABLEPROC, Disable, true)                                       \
    X(PFNGLBLENDFUNCPROC, BlendFunc, true)                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures, true)                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, true)                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture, true)                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, true)                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, true)                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, true)                           \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, true)                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, true)                               \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, false)                        \
    X(PFNGLREADPIXELSPROC, ReadPixels, true)                                 \
    X(PFNGLREADBUFFERPROC, ReadBuffer, false)                                \
    X(PFNGLFINISHPROC, Finish, true)                                         \
    X(PFNGLCREATESHADERPROC, CreateShader, true)                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, true)                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader, true)                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, true)                               \
    X(PFNGLDELETESHADERPROC, DeleteShader, true)                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, true)                           \
    X(PFNGLATTACHSHADERPROC, AttachShader, true)                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, true)                 \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, true)                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, true)                             \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, true)                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram, true)                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, true)                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i, true)                                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f, true)                                   \
    X(PFNGLGENBUFFERSPROC, GenBuffers, true)                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, true)                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer, true)                                 \
    X(PFNGLBUFFERDATAPROC, BufferData, true)                                 \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, true)                           \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange, false)                        \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer, false)                              \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, false)                      \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, false)                      \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, false)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, true)       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, true)               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, true)                             \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex, false)

#define SHREW_GL_DECLARE(type, name, required) extern type sgl##name;
SHREW_GL_FUNCTIONS(SHREW_GL_DECLARE)
#undef SHREW_GL_DECLARE

// Fetches every function from the current context. False when a required one
// is missing; the optional ones are left null.
bool LoadGlFunctions();
// Forgets every pointer (after the context is gone).
void ClearGlFunctions();
