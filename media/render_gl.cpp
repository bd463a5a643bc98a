// The OpenGL renderer ("OpenGL", TGLRenderDriver): our own batched renderer.
// The core hands it quads already transformed to window pixels; they are
// appended to one CPU-side batch and go to the GPU in a single draw call when
// the texture or the blend mode changes (or quads start or stop shading their
// colour between corners), or when the frame is cleared, read, finished or
// presented. Each batch is streamed into a ring in one dynamic
// vertex buffer (orphaned when it wraps) and drawn with a static index buffer
// of quads. Depends on SDL for the window and context, and on gl_loader.
#include "media/gl_loader.h"
#include "media/media_internal.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Quads in one batch: 4 corners each, so that 16-bit indices reach all of them.
constexpr int GLRENDER_BATCH_QUADS = 16384;
// Quads the streaming vertex buffer holds before it is orphaned and refilled.
constexpr int GLRENDER_RING_QUADS = GLRENDER_BATCH_QUADS * 4;
// The viewport reaches this many pixels past each window edge (see GlOpen).
constexpr int GLRENDER_VIEWPORT_MARGIN = 1024;
constexpr GLsizeiptr GLRENDER_QUAD_BYTES = static_cast<GLsizeiptr>(sizeof(TVertex) * 4);

// Attribute slots shared by both shader dialects.
constexpr GLuint GLRENDER_ATTRIB_POSITION = 0;
constexpr GLuint GLRENDER_ATTRIB_TEXCOORD = 1;
constexpr GLuint GLRENDER_ATTRIB_COLOUR = 2;

struct GlTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    int flags = 0;
};

struct GlRenderState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool legacy = false;        // a 2.1 context: GLSL 1.20, no vertex array object
    bool alphaChannel = false;  // the window keeps alpha: draws must leave it at 1
    int width = 0;
    int height = 0;
    int margin = 0;             // viewport pixels beyond each window edge
    int swapInterval = -1;      // what the context was last told

    // Programs by ProgramIndex: with or without the alpha test of
    // BLEND_MASK, for flat colour or for colour that varies over the quad,
    // reading a texture or drawing plain colour (texture 0).
    std::array<GLuint, 8> programs{};
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int ringUsed = 0;           // quads written since the buffer was last orphaned

    // Index 0 is the white texture that plain-colour draws sample.
    std::vector<GlTexture> textures;

    // The batch waiting for its draw call.
    std::unique_ptr<TVertex[]> batch;
    int batchQuads = 0;
    int batchTexture = 0;
    int batchBlend = BLEND_SOLID;
    bool batchGradient = false;

    // What the context has bound now; -1 or 0 when unknown.
    GLuint boundTexture = 0;
    int boundBlend = -1;
    GLuint boundProgram = 0;
};

GlRenderState Gl;

const char* const GLRENDER_VERTEX_BODY = R"(
uniform vec2 scale;
uniform vec2 offset;
ATTRIBUTE vec2 position;
ATTRIBUTE vec2 texCoord;
ATTRIBUTE vec4 colour;
COORD_QUALIFIER VARYING_OUT vec2 fragTexCoord;
COLOUR_QUALIFIER VARYING_OUT vec4 fragColour;
void main() {
    fragTexCoord = texCoord;
    fragColour = colour;
    gl_Position = vec4(position * scale + offset, 0.0, 1.0);
}
)";

// The texel times the vertex colour. The masked variant drops what the alpha
// test fails (texel or colour alpha below one half) and writes the rest opaque.
// Plain colour reads no texture at all: a software GL then fills the pixels
// of a bar or band far faster than it samples a texture for each.
const char* const GLRENDER_FRAGMENT_BODY = R"(
uniform sampler2D image;
COORD_QUALIFIER VARYING_IN vec2 fragTexCoord;
COLOUR_QUALIFIER VARYING_IN vec4 fragColour;
void main() {
#ifdef PLAIN
    vec4 texel = vec4(1.0);
#else
    vec4 texel = TEXTURE(image, fragTexCoord);
#endif
#ifdef ALPHA_TEST
    if (min(texel.a, fragColour.a) < 0.5) discard;
    FRAG_COLOUR = vec4(texel.rgb * fragColour.rgb, 1.0);
#else
    FRAG_COLOUR = texel * fragColour;
#endif
}
)";

const char* const GLRENDER_HEADER_CORE_VERTEX =
    "#version 330 core\n#define ATTRIBUTE in\n#define VARYING_OUT out\n";
const char* const GLRENDER_HEADER_CORE_FRAGMENT =
    "#version 330 core\n#define VARYING_IN in\n#define TEXTURE texture\n"
    "#define FRAG_COLOUR outColour\nout vec4 outColour;\n";
const char* const GLRENDER_HEADER_LEGACY_VERTEX =
    "#version 120\n#define ATTRIBUTE attribute\n#define VARYING_OUT varying\n";
const char* const GLRENDER_HEADER_LEGACY_FRAGMENT =
    "#version 120\n#define VARYING_IN varying\n#define TEXTURE texture2D\n"
    "#define FRAG_COLOUR gl_FragColor\n";

// Interpolation. Every vertex has w = 1, so the perspective division a
// software GL performs per pixel for ordinary varyings is wasted work:
// texture coordinates are interpolated without it, and a colour that is the
// same at every corner is not interpolated at all. GLSL 1.20 knows neither.
const char* const GLRENDER_QUALIFIERS_FLAT =
    "#define COORD_QUALIFIER noperspective\n#define COLOUR_QUALIFIER flat\n";
const char* const GLRENDER_QUALIFIERS_GRADIENT =
    "#define COORD_QUALIFIER noperspective\n#define COLOUR_QUALIFIER noperspective\n";
const char* const GLRENDER_QUALIFIERS_LEGACY = "#define COORD_QUALIFIER\n#define COLOUR_QUALIFIER\n";

GLuint CompileShader(GLenum kind, const char* header, const char* qualifiers, const char* extra, const char* body) {
    GLuint shader = sglCreateShader(kind);
    if (!shader) return 0;
    const GLchar* parts[4] = {header, qualifiers, extra, body};
    sglShaderSource(shader, 4, parts, nullptr);
    sglCompileShader(shader);
    GLint ok = GL_FALSE;
    sglGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        sglDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A linked program whose uniforms map window pixels to clip space; 0 on failure.
GLuint BuildProgram(bool alphaTest, bool gradient, bool plain) {
    const char* vertexHeader = Gl.legacy ? GLRENDER_HEADER_LEGACY_VERTEX : GLRENDER_HEADER_CORE_VERTEX;
    const char* fragmentHeader = Gl.legacy ? GLRENDER_HEADER_LEGACY_FRAGMENT : GLRENDER_HEADER_CORE_FRAGMENT;
    const char* qualifiers = Gl.legacy ? GLRENDER_QUALIFIERS_LEGACY
                             : gradient ? GLRENDER_QUALIFIERS_GRADIENT
                                        : GLRENDER_QUALIFIERS_FLAT;
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexHeader, qualifiers, "", GLRENDER_VERTEX_BODY);
    const char* defines[2][2] = {{"", "#define PLAIN\n"}, {"#define ALPHA_TEST\n", "#define ALPHA_TEST\n#define PLAIN\n"}};
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentHeader, qualifiers, defines[alphaTest][plain],
                                    GLRENDER_FRAGMENT_BODY);
    if (!vertex || !fragment) {
        if (vertex) sglDeleteShader(vertex);
        if (fragment) sglDeleteShader(fragment);
        return 0;
    }
    GLuint id = sglCreateProgram();
    sglAttachShader(id, vertex);
    sglAttachShader(id, fragment);
    sglBindAttribLocation(id, GLRENDER_ATTRIB_POSITION, "position");
    sglBindAttribLocation(id, GLRENDER_ATTRIB_TEXCOORD, "texCoord");
    sglBindAttribLocation(id, GLRENDER_ATTRIB_COLOUR, "colour");
    sglLinkProgram(id);
    sglDeleteShader(vertex);
    sglDeleteShader(fragment);
    GLint ok = GL_FALSE;
    sglGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        sglDeleteProgram(id);
        return 0;
    }
    sglUseProgram(id);
    sglUniform1i(sglGetUniformLocation(id, "image"), 0);
    // Window pixels, y down, onto the viewport's clip space -1..1 with y up;
    // the window is the viewport's middle, `margin` pixels in from each side.
    auto viewWidth = static_cast<float>(Gl.width + 2 * Gl.margin);
    auto viewHeight = static_cast<float>(Gl.height + 2 * Gl.margin);
    auto margin = static_cast<float>(Gl.margin);
    sglUniform2f(sglGetUniformLocation(id, "scale"), 2.0f / viewWidth, -2.0f / viewHeight);
    sglUniform2f(sglGetUniformLocation(id, "offset"), 2.0f * margin / viewWidth - 1.0f,
                 1.0f - 2.0f * margin / viewHeight);
    return id;
}

// Points the attributes at the quads starting at `firstQuad` in the vertex buffer.
void PointAttributes(int firstQuad) {
    const char* base = reinterpret_cast<const char*>(static_cast<uintptr_t>(firstQuad) * GLRENDER_QUAD_BYTES);
    auto stride = static_cast<GLsizei>(sizeof(TVertex));
    sglVertexAttribPointer(GLRENDER_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(TVertex, x));
    sglVertexAttribPointer(GLRENDER_ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(TVertex, u));
    sglVertexAttribPointer(GLRENDER_ATTRIB_COLOUR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(TVertex, r));
}

size_t ProgramIndex(bool alphaTest, bool gradient, bool plain) {
    return (plain ? 4u : 0u) + (alphaTest ? 2u : 0u) + (gradient ? 1u : 0u);
}

void UseProgram(GLuint program) {
    if (program == Gl.boundProgram) return;
    sglUseProgram(program);
    Gl.boundProgram = program;
}

void ApplyBlend(int blend) {
    if (blend == Gl.boundBlend) return;
    switch (blend) {
        case BLEND_ALPHA:
            sglEnable(GL_BLEND);
            sglBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BLEND_LIGHT:
            sglEnable(GL_BLEND);
            sglBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BLEND_SHADE:
            sglEnable(GL_BLEND);
            sglBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        default:
            sglDisable(GL_BLEND);
            break;
    }
    Gl.boundBlend = blend;
}

void BindTexture(GLuint id) {
    if (id == Gl.boundTexture) return;
    sglBindTexture(GL_TEXTURE_2D, id);
    Gl.boundTexture = id;
}

// Where in the ring `quads` quads go. A full ring is orphaned: the driver
// hands us fresh storage while draws still reading the old one finish
// undisturbed, so no write ever waits for the GPU. (Fences would do the same
// on paper, but a software GL flushes its whole frame at every fence.)
int ReserveRing(int quads) {
    if (Gl.ringUsed + quads > GLRENDER_RING_QUADS) {
        sglBufferData(GL_ARRAY_BUFFER, GLRENDER_RING_QUADS * GLRENDER_QUAD_BYTES, nullptr, GL_STREAM_DRAW);
        Gl.ringUsed = 0;
    }
    return Gl.ringUsed;
}

// Copies the batch into the ring and draws it with one call.
void FlushBatch() {
    int quads = Gl.batchQuads;
    if (quads == 0) return;
    Gl.batchQuads = 0;
    const GlTexture* texture = Gl.batchTexture >= 0 && Gl.batchTexture < static_cast<int>(Gl.textures.size())
                                   ? &Gl.textures[static_cast<size_t>(Gl.batchTexture)]
                                   : nullptr;
    if (!texture || !texture->id) return;
    BindTexture(texture->id);
    UseProgram(Gl.programs[ProgramIndex(Gl.batchBlend == BLEND_MASK, Gl.batchGradient, Gl.batchTexture == 0)]);
    ApplyBlend(Gl.batchBlend);

    int first = ReserveRing(quads);
    GLsizeiptr bytes = quads * GLRENDER_QUAD_BYTES;
    GLintptr offset = first * GLRENDER_QUAD_BYTES;
    void* target = sglMapBufferRange
                       ? sglMapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                                           GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT)
                       : nullptr;
    if (target) {
        std::memcpy(target, Gl.batch.get(), static_cast<size_t>(bytes));
        sglUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        sglBufferSubData(GL_ARRAY_BUFFER, offset, bytes, Gl.batch.get());
    }
    if (sglDrawElementsBaseVertex) {
        sglDrawElementsBaseVertex(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr, first * 4);
    } else {
        PointAttributes(first);
        sglDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    }
    Gl.ringUsed = first + quads;
}

void ApplyTextureFilter(const GlTexture& t) {
    bool filtered = (t.flags & IMAGE_FILTERED) != 0;
    bool mipmapped = (t.flags & IMAGE_MIPMAPPED) != 0 && sglGenerateMipmap;
    GLint magnify = filtered ? GL_LINEAR : GL_NEAREST;
    GLint minify = mipmapped ? GL_LINEAR_MIPMAP_LINEAR : magnify;
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    sglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmapped) sglGenerateMipmap(GL_TEXTURE_2D);
}

GlTexture MakeTexture(int width, int height, const uint8_t* rgba, int flags) {
    GlTexture t;
    sglGenTextures(1, &t.id);
    if (!t.id) return t;
    t.width = width;
    t.height = height;
    t.flags = flags;
    BindTexture(t.id);
    sglTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ApplyTextureFilter(t);
    return t;
}

void DeleteTexture(GlTexture& t) {
    if (t.id) {
        if (Gl.boundTexture == t.id) Gl.boundTexture = 0;
        sglDeleteTextures(1, &t.id);
    }
    t = GlTexture{};
}

// A context of the newest kind the machine offers: 3.3 core, else 2.1.
bool CreateContext() {
    struct Version { int major, minor, profile; bool legacy; };
    const Version versions[] = {
        {3, 3, SDL_GL_CONTEXT_PROFILE_CORE, false},
        {2, 1, 0, true},
    };
    for (const Version& v : versions) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v.minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, v.profile);
        Gl.context = SDL_GL_CreateContext(Gl.window);
        if (!Gl.context) continue;
        if (SDL_GL_MakeCurrent(Gl.window, Gl.context) == 0 && LoadGlFunctions()) {
            Gl.legacy = v.legacy;
            return true;
        }
        SDL_GL_DeleteContext(Gl.context);
        Gl.context = nullptr;
    }
    return false;
}

// The GL version the context reports, as major * 10 + minor.
int ContextVersion() {
    const auto* text = reinterpret_cast<const char*>(sglGetString(GL_VERSION));
    if (!text) return 0;
    int major = 0;
    int minor = 0;
    if (std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}

void GlClose();

bool GlOpen(int width, int height, int depth, int hertz, bool vsync) {
    GlClose();
    // Window attributes are read when the window is made; start from SDL's
    // defaults, since another renderer may have changed them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Gl.window = static_cast<SDL_Window*>(PlatformCreateWindow(width, height, depth, hertz, true));
    if (!Gl.window || !CreateContext()) {
        GlClose();
        return false;
    }
    // glXGetProcAddress answers for any name; trust only what the version has.
    int version = ContextVersion();
    if (version < 30) {
        sglMapBufferRange = nullptr;
        sglUnmapBuffer = nullptr;
        sglGenVertexArrays = nullptr;
        sglBindVertexArray = nullptr;
        sglDeleteVertexArrays = nullptr;
        sglGenerateMipmap = nullptr;
    }
    if (version < 32) sglDrawElementsBaseVertex = nullptr;
    if (version < 21 || (!Gl.legacy && !sglGenVertexArrays)) {
        GlClose();
        return false;
    }

    Gl.width = width;
    Gl.height = height;
    // Sprites that stick out of the window would send whole batches down a
    // software GL's slow clipping path. A viewport that reaches well past the
    // window keeps them inside the clip volume; the pixels outside the window
    // are dropped by the framebuffer's bounds as usual.
    GLint maxViewport[2] = {0, 0};
    sglGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    int room = std::min(maxViewport[0] - width, maxViewport[1] - height) / 2;
    Gl.margin = std::clamp(room, 0, GLRENDER_VIEWPORT_MARGIN);
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    Gl.alphaChannel = alphaBits > 0;
    Gl.swapInterval = vsync ? 1 : 0;
    SDL_GL_SetSwapInterval(Gl.swapInterval);

    for (bool plain : {false, true}) {
        for (bool alphaTest : {false, true}) {
            for (bool gradient : {false, true}) {
                GLuint program = BuildProgram(alphaTest, gradient, plain);
                Gl.programs[ProgramIndex(alphaTest, gradient, plain)] = program;
                if (!program) {
                    GlClose();
                    return false;
                }
            }
        }
    }

    sglViewport(-Gl.margin, -Gl.margin, width + 2 * Gl.margin, height + 2 * Gl.margin);
    sglDisable(GL_DEPTH_TEST);
    sglDisable(GL_CULL_FACE);
    sglPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    sglPixelStorei(GL_PACK_ALIGNMENT, 1);
    sglActiveTexture(GL_TEXTURE0);
    if (Gl.alphaChannel) sglColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

    if (sglGenVertexArrays) {
        sglGenVertexArrays(1, &Gl.vertexArray);
        sglBindVertexArray(Gl.vertexArray);
    }
    sglGenBuffers(1, &Gl.vertexBuffer);
    sglBindBuffer(GL_ARRAY_BUFFER, Gl.vertexBuffer);
    sglBufferData(GL_ARRAY_BUFFER, GLRENDER_RING_QUADS * GLRENDER_QUAD_BYTES, nullptr, GL_STREAM_DRAW);
    Gl.ringUsed = 0;
    sglEnableVertexAttribArray(GLRENDER_ATTRIB_POSITION);
    sglEnableVertexAttribArray(GLRENDER_ATTRIB_TEXCOORD);
    sglEnableVertexAttribArray(GLRENDER_ATTRIB_COLOUR);
    PointAttributes(0);

    // Corners run top-left, top-right, bottom-right, bottom-left: two triangles.
    std::vector<GLushort> indices(static_cast<size_t>(GLRENDER_BATCH_QUADS) * 6);
    for (size_t q = 0; q < static_cast<size_t>(GLRENDER_BATCH_QUADS); q++) {
        auto base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                  base, static_cast<GLushort>(base + 2), static_cast<GLushort>(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<ptrdiff_t>(q * 6));
    }
    sglGenBuffers(1, &Gl.indexBuffer);
    sglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Gl.indexBuffer);
    sglBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                  indices.data(), GL_STATIC_DRAW);

    const uint8_t white[4] = {255, 255, 255, 255};
    Gl.textures.assign(1, MakeTexture(1, 1, white, 0));
    Gl.batch = std::make_unique<TVertex[]>(static_cast<size_t>(GLRENDER_BATCH_QUADS) * 4);
    Gl.batchQuads = 0;
    Gl.batchTexture = 0;
    Gl.batchBlend = BLEND_SOLID;
    Gl.batchGradient = false;
    Gl.boundBlend = -1;
    Gl.boundProgram = 0;
    ApplyBlend(BLEND_SOLID);
    return true;
}

void GlClose() {
    if (Gl.context) {
        SDL_GL_MakeCurrent(Gl.window, Gl.context);
        for (GlTexture& t : Gl.textures) DeleteTexture(t);
        for (GLuint program : Gl.programs)
            if (program) sglDeleteProgram(program);
        if (Gl.vertexBuffer) sglDeleteBuffers(1, &Gl.vertexBuffer);
        if (Gl.indexBuffer) sglDeleteBuffers(1, &Gl.indexBuffer);
        if (Gl.vertexArray && sglDeleteVertexArrays) sglDeleteVertexArrays(1, &Gl.vertexArray);
        SDL_GL_MakeCurrent(Gl.window, nullptr);
        SDL_GL_DeleteContext(Gl.context);
    }
    if (Gl.window) PlatformDestroyWindow();
    ClearGlFunctions();
    Gl = GlRenderState{};
}

int GlCreateTexture(int width, int height, const uint8_t* rgba, int flags) {
    if (!Gl.context || width <= 0 || height <= 0 || !rgba) return 0;
    GlTexture t = MakeTexture(width, height, rgba, flags);
    if (!t.id) return 0;
    for (size_t i = 1; i < Gl.textures.size(); i++) {
        if (!Gl.textures[i].id) {
            Gl.textures[i] = t;
            return static_cast<int>(i);
        }
    }
    Gl.textures.push_back(t);
    return static_cast<int>(Gl.textures.size() - 1);
}

GlTexture* TextureAt(int texture) {
    if (texture <= 0 || texture >= static_cast<int>(Gl.textures.size())) return nullptr;
    GlTexture* t = &Gl.textures[static_cast<size_t>(texture)];
    return t->id ? t : nullptr;
}

void GlUpdateTexture(int texture, int x, int y, int width, int height, const uint8_t* rgba) {
    GlTexture* t = TextureAt(texture);
    if (!t || !rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > t->width ||
        y + height > t->height)
        return;
    // Quads already queued must show the old contents.
    if (texture == Gl.batchTexture) FlushBatch();
    BindTexture(t->id);
    sglTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if ((t->flags & IMAGE_MIPMAPPED) && sglGenerateMipmap) sglGenerateMipmap(GL_TEXTURE_2D);
}

void GlDestroyTexture(int texture) {
    GlTexture* t = TextureAt(texture);
    if (!t) return;
    if (texture == Gl.batchTexture) FlushBatch();
    DeleteTexture(*t);
}

// True when some quad's corners differ in colour. The core gives every
// corner of a quad the same colour, so this is rare.
bool HasGradient(const TVertex* corners, int quadCount) {
    for (int q = 0; q < quadCount; q++) {
        const TVertex* c = corners + static_cast<size_t>(q) * 4;
        for (int i = 1; i < 4; i++)
            if (c[i].r != c[0].r || c[i].g != c[0].g || c[i].b != c[0].b || c[i].a != c[0].a) return true;
    }
    return false;
}

bool AllOpaque(const TVertex* corners, int cornerCount) {
    for (int i = 0; i < cornerCount; i++)
        if (corners[i].a != 255) return false;
    return true;
}

// The hot path: a few compares and one copy per call.
void GlDrawQuads(int texture, int blend, const TVertex* corners, int quadCount) {
    if (quadCount <= 0 || !corners || !Gl.batch) return;
    if (blend < BLEND_MASK || blend > BLEND_SHADE) blend = BLEND_SOLID;
    // Opaque colour mixed with alpha is the colour itself: no blending needed
    // (the striped background, panels and bars), which spares reading the target.
    if (texture == 0 && blend == BLEND_ALPHA && AllOpaque(corners, quadCount * 4)) blend = BLEND_SOLID;
    bool gradient = HasGradient(corners, quadCount);
    if (texture != Gl.batchTexture || blend != Gl.batchBlend || gradient != Gl.batchGradient) {
        FlushBatch();
        Gl.batchTexture = texture;
        Gl.batchBlend = blend;
        Gl.batchGradient = gradient;
    }
    while (quadCount > 0) {
        if (Gl.batchQuads == GLRENDER_BATCH_QUADS) FlushBatch();
        int take = std::min(quadCount, GLRENDER_BATCH_QUADS - Gl.batchQuads);
        std::memcpy(Gl.batch.get() + static_cast<size_t>(Gl.batchQuads) * 4, corners,
                    static_cast<size_t>(take) * 4 * sizeof(TVertex));
        Gl.batchQuads += take;
        corners += static_cast<size_t>(take) * 4;
        quadCount -= take;
    }
}

// The whole window is cleared, so quads still waiting would be covered anyway.
void GlClear(int r, int g, int b) {
    if (!Gl.context) return;
    Gl.batchQuads = 0;
    if (Gl.alphaChannel) sglColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    sglClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                  1.0f);
    sglClear(GL_COLOR_BUFFER_BIT);
    if (Gl.alphaChannel) sglColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

bool GlReadPixels(int x, int y, int width, int height, uint8_t* rgba) {
    if (!Gl.context || !rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > Gl.width ||
        y + height > Gl.height)
        return false;
    FlushBatch();
    if (sglReadBuffer) sglReadBuffer(GL_BACK);
    // GL counts rows from the bottom: read the block, then turn it over.
    sglReadPixels(x, Gl.height - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
        uint8_t* a = rgba + static_cast<size_t>(top) * rowBytes;
        uint8_t* b = rgba + static_cast<size_t>(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return true;
}

void GlPresent(bool vsync) {
    if (!Gl.context) return;
    FlushBatch();
    int interval = vsync ? 1 : 0;
    if (interval != Gl.swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        Gl.swapInterval = interval;
    }
    SDL_GL_SwapWindow(Gl.window);
}

void GlFinish() {
    if (!Gl.context) return;
    FlushBatch();
    sglFinish();
}

}  // namespace

const TRenderDriver GLRenderDriver = {
    "TGLRenderDriver", "OpenGL", false, true, GlOpen, GlClose, GlCreateTexture, GlUpdateTexture,
    GlDestroyTexture, GlDrawQuads, GlClear, GlReadPixels, GlPresent, GlFinish,
};
