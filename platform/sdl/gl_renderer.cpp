/*
 * Draws a frame with OpenGL 3.3 shaders in two stages: the world is first staged as plain data,
 * then drawn at the moment something needs to be seen over it. init() must succeed before anything
 * is drawn. After that, draw() collects the active objects of a scene, stages them and runs the
 * widget pass, where rect() triggers the pending world through drawWorldNow(). The lists collected
 * and staged, the world_ view data and the screen size are members shared by these steps, so their
 * order matters. Meshes go out as instances from one shared buffer, while texts and widgets become
 * textured quads in pixels counted from the bottom left.
 */
#include "platform/sdl/gl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/sdl/mesh_shapes.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::sdl {

// ---------------------------------------------------------------- matrices

Mat4 Mat4::operator*(const Mat4& o) const {
    // Matrices are column-major, m[column * 4 + row], which lets them go to GL untransposed. The
    // product applies o first and this matrix second, so proj * view takes a world point through
    // the view and then the projection.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// The result is not divided by w: callers that project must ask for wOut and divide themselves,
// after checking that w is well above zero. For a view matrix w is 1 and wOut can stay null.
Vec3 Mat4::transformPoint(Vec3 p, float* wOut) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (wOut)
        *wOut = w;
    return {x, y, z};
}

Mat4 modelMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    // The columns are the object's axes as the game's own rotation maps them, scaled.
    Vec3 ax = rotation.rotate({1, 0, 0}) * scale.x;
    Vec3 ay = rotation.rotate({0, 1, 0}) * scale.y;
    Vec3 az = rotation.rotate({0, 0, 1}) * scale.z;
    Mat4 r;
    // Columns 0 to 2 hold the scaled axes and column 3 the position, so a point is scaled, then
    // rotated, then moved. All sixteen entries are written here.
    r.m[0] = ax.x;
    r.m[1] = ax.y;
    r.m[2] = ax.z;
    r.m[3] = 0;
    r.m[4] = ay.x;
    r.m[5] = ay.y;
    r.m[6] = ay.z;
    r.m[7] = 0;
    r.m[8] = az.x;
    r.m[9] = az.y;
    r.m[10] = az.z;
    r.m[11] = 0;
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    r.m[15] = 1;
    return r;
}

// The inverse of the camera's placement. The rotation's inverse is its transpose, so the axes go
// in as rows, and the translation is minus the position measured along each axis.
Mat4 viewMatrix(Vec3 position, Quat rotation) {
    Vec3 right = rotation.rotate({1, 0, 0});
    Vec3 up = rotation.rotate({0, 1, 0});
    // GL clip space expects the view to look along negative z while the camera looks along its
    // positive z, hence the turned axis. Depth in front of the camera is therefore -z in view
    // space throughout.
    Vec3 back = -rotation.rotate({0, 0, 1});
    Mat4 v;
    v.m[0] = right.x;
    v.m[4] = right.y;
    v.m[8] = right.z;
    v.m[1] = up.x;
    v.m[5] = up.y;
    v.m[9] = up.z;
    v.m[2] = back.x;
    v.m[6] = back.y;
    v.m[10] = back.z;
    v.m[3] = 0;
    v.m[7] = 0;
    v.m[11] = 0;
    v.m[12] = -dot(right, position);
    v.m[13] = -dot(up, position);
    v.m[14] = -dot(back, position);
    v.m[15] = 1;
    return v;
}

// fovY is the full vertical angle in degrees, and multiplying by pi / 360 gives half of it in
// radians: 60 degrees gives t = 1 / tan(30°) = 1.732. n and f must differ and aspect must not be
// zero.
Mat4 perspective(float fovY, float aspect, float n, float f) {
    float t = 1.f / std::tan(fovY * 3.14159265f / 360.f);
    Mat4 p;
    p.m[0] = t / aspect;
    p.m[5] = t;
    // Maps view z = -n to depth -1 and z = -f to +1 after the division by w, which m[11] = -1
    // makes equal to the distance in front of the camera. The entries not written here must be
    // zero in a fresh Mat4.
    p.m[10] = (f + n) / (n - f);
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    p.m[15] = 0;
    return p;
}

// ---------------------------------------------------------------- shaders

namespace {

// Places a unit quad at uRect (x, y, width, height in pixels) and hands on the pixel offset within
// it, which the fragment shader needs for round corners. The uUv pairs belong to the lower-left
// and upper-right corners, so swapping their v values flips the picture.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;
uniform vec2 uScreen;
uniform vec4 uUv;
out vec2 vLocal;
out vec2 vUv;
void main() {
    vec2 p = uRect.xy + aCorner * uRect.zw;
    vLocal = aCorner * uRect.zw;
    vUv = mix(uUv.xy, uUv.zw, aCorner);
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";

// The corner rounding is a signed distance to a rounded box, negative inside, turned into about
// one pixel of soft edge. For a 100 by 40 box with radius 20, the very corner gives q = (20, 20)
// and d = 28.3 - 20 = 8.3, so it is fully clear. A radius of zero skips this and leaves the edges
// hard.
const char* kUiFs = R"(#version 330 core
in vec2 vLocal;
in vec2 vUv;
uniform vec4 uRect;
uniform vec4 uColor;
uniform float uRadius;
uniform int uUseTex;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 c = uColor;
    if (uUseTex == 1) c *= texture(uTex, vUv);
    if (uRadius > 0.0) {
        vec2 h = uRect.zw * 0.5;
        vec2 q = abs(vLocal - h) - (h - vec2(uRadius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    oColor = c;
})";

// The point's size shrinks with distance: aSize is in world units and uPointScale is the pixels
// per unit at depth one. The depth is held at 0.1 or more to avoid dividing by zero or a negative
// value, and the size stays within 1 to 96 pixels.
const char* kPointVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uPointScale;
out vec4 vColor;
void main() {
    vec4 e = uView * vec4(aPos, 1.0);
    gl_Position = uProj * e;
    gl_PointSize = clamp(uPointScale * aSize / max(-e.z, 0.1), 1.0, 96.0);
    vColor = aColor;
})";

// Points arrive as squares; dropping what lies more than half a side from the centre leaves a
// disc.
const char* kPointFs = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() {
    vec2 d = gl_PointCoord - vec2(0.5);
    if (dot(d, d) > 0.25) discard;
    oColor = vColor;
})";

// Returns 0 on failure, with the compiler's log in err when err is given. On success the caller
// owns the shader and must delete it.
GLuint compile(GLenum type, const char* src, std::string* err) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, and filled to one byte less than its size, so the text ends in a null even if
        // the driver writes nothing.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        if (err)
            *err = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Builds a program from two sources and returns 0 on failure with the reason in err. Neither the
// shaders nor a failed program outlive the call; a successful program belongs to the caller.
GLuint link(const char* vs, const char* fs, std::string* err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v)
        return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // The hint takes effect at the next link, so it has to come before glLinkProgram.
    glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE); // it may be kept (ProgramCache)
    glLinkProgram(p);
    // Deleting an attached shader just marks it: GL keeps it until the program that holds it is
    // gone, so the program goes on working.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        if (err)
            *err = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

namespace {

// A gem icon in grey facets (the image colour tints it), bottom row first as GL wants.
std::vector<uint8_t> gemPixels(int n) {
    std::vector<uint8_t> px(static_cast<size_t>(n) * static_cast<size_t>(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres are mapped to -1..1 in both directions, with v growing upwards because
            // the first row is the bottom one.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2 - 1;
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2 - 1;
            // Constant along a diamond's outline, zero at the centre. The 1.25 makes it narrower
            // than tall: the edge at 0.95 is met at u = 0.76 but v = 0.95.
            float d = std::fabs(u) * 1.25f + std::fabs(v);
            // A ramp of a little over a pixel at the edge. With n = 64 the factor is 25.6, so
            // alpha reaches 1 at d = 0.911 and 0 at d = 0.95.
            float alpha = std::clamp((0.95f - d) * static_cast<float>(n) / 2.5f, 0.f, 1.f);
            // Four facets lit from the upper left, with a brighter flat face in the middle laid
            // over them below.
            float shade = u < 0 ? (v > 0 ? 1.0f : 0.72f) : (v > 0 ? 0.86f : 0.58f);
            if (std::fabs(u) * 1.25f + std::fabs(v) < 0.42f)
                shade = 0.95f;
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4;
            uint8_t g = static_cast<uint8_t>(shade * 255.f);
            px[i] = g;
            px[i + 1] = g;
            px[i + 2] = g;
            px[i + 3] = static_cast<uint8_t>(alpha * 255.f);
        }
    return px;
}

// The sort arrows, white with smooth edges (the image colour tints them), bottom row first: pointing up,
// pointing down, or both small.
std::vector<uint8_t> arrowPixels(int n, int kind) {
    struct Tri {
        Vec2 a, b, c; // counter-clockwise
    };
    const Tri up{{-0.75f, -0.55f}, {0.75f, -0.55f}, {0, 0.65f}};
    const Tri down{{0.75f, 0.55f}, {-0.75f, 0.55f}, {0, -0.65f}};
    const Tri smallUp{{-0.6f, 0.12f}, {0.6f, 0.12f}, {0, 0.85f}};
    const Tri smallDown{{0.6f, -0.12f}, {-0.6f, -0.12f}, {0, -0.85f}};
    // Signed distance to a convex triangle: the largest of its edges' (negative inside).
    auto distance = [](const Tri& t, Vec2 p) {
        // Starts far below any real distance so that the first edge replaces it.
        float d = -1e9f;
        const Vec2 corners[] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k) {
            Vec2 e0 = corners[k], e1 = corners[(k + 1) % 3];
            Vec2 e = e1 - e0;
            float len = std::sqrt(e.x * e.x + e.y * e.y);
            // The cross product divided by the edge's length is the distance from the edge's line,
            // and it is negative on the left of the edge. That is the inside only for
            // counter-clockwise corners, so a new triangle listed the other way round would come
            // out wrong.
            d = std::max(d, ((p.x - e0.x) * e.y - (p.y - e0.y) * e.x) / len);
        }
        return d;
    };
    std::vector<uint8_t> px(static_cast<size_t>(n) * static_cast<size_t>(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Vec2 p{(static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2 - 1,
                   (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2 - 1};
            // For the double arrow the smaller of the two distances is the distance to their
            // union.
            float d = kind == 0   ? distance(up, p)
                      : kind == 1 ? distance(down, p)
                                  : std::min(distance(smallUp, p), distance(smallDown, p));
            // Exactly on the edge d is 0 and alpha is a half, so the smoothing is centred on the
            // outline. With n = 64, alpha is full from about 0.02 inside it.
            float alpha = std::clamp(-d * static_cast<float>(n) / 2.5f + 0.5f, 0.f, 1.f);
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = static_cast<uint8_t>(alpha * 255.f);
        }
    return px;
}

// Uploads an n by n RGBA image and returns a texture the caller must delete. pixels must hold n *
// n * 4 bytes. The texture is left bound.
GLuint pictureTexture(const std::vector<uint8_t>& pixels, int n) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The alignment is global state that another upload may have changed. Rows of four-byte pixels
    // always fit an alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter wants mipmaps, and without them the texture would be
    // incomplete; plain linear filtering needs just the one level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

} // namespace

// ---------------------------------------------------------------- set-up

Renderer::Renderer(Log& log, std::filesystem::path programDir)
    : texts_(log), programs_(std::move(programDir), &log) {}

// The GL context these objects were made in must still be current here.
Renderer::~Renderer() {
    for (Mesh& m : meshes_) {
        for (GLuint b : {m.vbo, m.ibo})
            if (b)
                glDeleteBuffers(1, &b);
        if (m.vao)
            glDeleteVertexArrays(1, &m.vao);
    }
    if (instanceVbo_)
        glDeleteBuffers(1, &instanceVbo_);
    if (quadVbo_)
        glDeleteBuffers(1, &quadVbo_);
    if (quadVao_)
        glDeleteVertexArrays(1, &quadVao_);
    if (pointVbo_)
        glDeleteBuffers(1, &pointVbo_);
    if (pointVao_)
        glDeleteVertexArrays(1, &pointVao_);
    if (gemPicture_)
        glDeleteTextures(1, &gemPicture_);
    for (GLuint& arrow : arrowPictures_)
        if (arrow)
            glDeleteTextures(1, &arrow);
    releasePictures();
    releaseWorldLook();
    // These two go without a check because GL ignores zero names in such lists.
    glDeleteFramebuffers(2, blur_.fbo);
    glDeleteTextures(2, blur_.tex);
    if (blur_.depth)
        glDeleteRenderbuffers(1, &blur_.depth);
    if (blur_.program)
        glDeleteProgram(blur_.program);
    for (GLuint p : {meshProgram_, surfaceProgram_, uiProgram_, pointProgram_})
        if (p)
            glDeleteProgram(p);
}

// Index into meshes_: 0 for the cube and for a shape not listed, 1 for the plane, 2 for the
// diamond, and the spheres last, one slot per level of detail. detail counts for spheres alone and
// must be below kSphereDetailCount.
int Renderer::meshSlot(MeshShape shape, int detail) {
    switch (shape) {
    case MeshShape::Sphere:
        return 3 + detail;
    case MeshShape::Plane:
        return 1;
    case MeshShape::Diamond:
        return 2;
    default:
        return 0;
    }
}

// Expects six floats per vertex, position then normal, and 16-bit indices, so a mesh can address
// at most 65536 vertices. The buffers are owned by the returned Mesh and freed in the destructor.
// The vertex array is left bound.
Renderer::Mesh Renderer::makeMesh(const MeshData& data) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    // The element buffer binding is stored in the bound vertex array, so it must be made while
    // m.vao is bound; drawing then needs to bind just the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The instance's matrices and colour, one set per instance (pointed at a batch when it is drawn).
    for (GLuint loc = 2; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    m.count = static_cast<GLsizei>(data.indices.size());
    return m;
}

// Aims the bound vertex array's instance attributes at the batch starting at instance `first`. GL
// 3.3 has no draw call with a base instance, so the offset goes into the pointers instead. Bind
// the mesh's array first, and call this before every draw, since the previous pointers stay in the
// array.
void Renderer::pointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    auto at = [first](size_t field) { return reinterpret_cast<void*>(first * sizeof(Instance) + field); };
    // A matrix attribute takes one location per column: 2 to 5 for the model's four columns of 16
    // bytes, 6 to 8 for the normal matrix's three columns of 12 bytes, then 9 for the colour. The
    // mesh vertex shader has to use the same numbers.
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(2 + k, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + k * 16));
    for (GLuint k = 0; k < 3; ++k)
        glVertexAttribPointer(6 + k, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + k * 12));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
}

// Needs a current GL context. On failure it returns false with the reason in err, and ok_ is not
// set, so draw() and drawOverlay() return at once.
bool Renderer::init(std::string* err) {
    meshProgram_ = programs_.link(meshVertexShader(), meshFragmentShader().c_str(), err);
    // Each link is tried only if the one before succeeded. A failure passes zero down the chain,
    // so the final check of blur_.program covers all five, and err keeps the first reason.
    surfaceProgram_ =
        meshProgram_ ? programs_.link(meshVertexShader(), surfaceFragmentShader().c_str(), err) : 0;
    uiProgram_ = surfaceProgram_ ? programs_.link(kUiVs, kUiFs, err) : 0;
    pointProgram_ = uiProgram_ ? programs_.link(kPointVs, kPointFs, err) : 0;
    blur_.program = pointProgram_ ? linkBlurProgram(programs_, err) : 0;
    if (!blur_.program)
        return false;
    blur_.source = glGetUniformLocation(blur_.program, "uSource");
    blur_.step = glGetUniformLocation(blur_.program, "uStep");
    // The locations are filled in by position, so their order must follow the members of
    // LitUniforms; the same goes for su_, uu_ and pu_ below. A name the program lacks gives -1,
    // which GL ignores when the uniform is set.
    auto lit = [](GLuint p) {
        auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
        return LitUniforms{at("uViewProj"),    at("uLightDir"), at("uSun"),      at("uSkyLight"),
                           at("uGroundLight"), at("uCamPos"),   at("uFogColor"), at("uFog")};
    };
    mu_ = lit(meshProgram_);
    auto at = [this](const char* name) { return glGetUniformLocation(surfaceProgram_, name); };
    su_ = {lit(surfaceProgram_), at("uPattern"), at("uInk"),  at("uTiles"),
           at("uFrame"),         at("uShine"),   at("uGlow"), at("uTime")};
    uu_ = {glGetUniformLocation(uiProgram_, "uRect"),   glGetUniformLocation(uiProgram_, "uScreen"),
           glGetUniformLocation(uiProgram_, "uUv"),     glGetUniformLocation(uiProgram_, "uColor"),
           glGetUniformLocation(uiProgram_, "uRadius"), glGetUniformLocation(uiProgram_, "uUseTex"),
           glGetUniformLocation(uiProgram_, "uTex")};
    pu_ = {glGetUniformLocation(pointProgram_, "uView"), glGetUniformLocation(pointProgram_, "uProj"),
           glGetUniformLocation(pointProgram_, "uPointScale")};

    glGenBuffers(1, &instanceVbo_);
    meshes_[meshSlot(MeshShape::Cube, 0)] = makeMesh(cubeMesh());
    meshes_[meshSlot(MeshShape::Plane, 0)] = makeMesh(planeMesh());
    meshes_[meshSlot(MeshShape::Diamond, 0)] = makeMesh(diamondMesh());
    for (int d = 0; d < kSphereDetailCount; ++d)
        meshes_[meshSlot(MeshShape::Sphere, d)] =
            makeMesh(sphereMesh(kSphereDetails[d].rings, kSphereDetails[d].segments));

    // The unit square's corners in triangle strip order: lower left, lower right, upper left,
    // upper right.
    const float quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    glGenVertexArrays(1, &pointVao_);
    glGenBuffers(1, &pointVbo_);
    glBindVertexArray(pointVao_);
    glBindBuffer(GL_ARRAY_BUFFER, pointVbo_);
    glEnableVertexAttribArray(0);
    // Eight floats per particle: position, colour, size. stepParticles() writes this layout and
    // drawParticles() divides by 8 to count, so the three change together.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);

    gemPicture_ = pictureTexture(gemPixels(64), 64);
    for (int kind = 0; kind < 3; ++kind)
        arrowPictures_[kind] = pictureTexture(arrowPixels(64, kind), 64);

    // Room for an ordinary frame up front, so that the lists do not grow by reallocating while
    // drawing; 8 * 4096 floats hold 4096 particles. They may still grow beyond it.
    pointData_.reserve(8 * 4096);
    textQuads_.reserve(64);
    renderers_.reserve(2048);
    staged_.reserve(2048);
    surfacedStaged_.reserve(256);
    surfaceMaterials_.reserve(256);
    instances_.reserve(2048);
    translucentMeshes_.reserve(256);
    worldKey_.reserve(16 * 1024);
    blur_.worldKey.reserve(16 * 1024);
    blur_.staged.reserve(2048);
    blur_.surfaced.reserve(256);
    blur_.shadows.reserve(2048);
    blur_.damage.reserve(64);
    blur_.points.reserve(8 * 4096);
    if (!initWorldLook(err) || !texts_.init(err))
        return false;
    // Set last, once everything the drawing relies on exists.
    ok_ = true;
    return true;
}

// ---------------------------------------------------------------- per frame

void Renderer::collect(Scene& scene) {
    // Rebuilds the lists of what is active, as bare pointers into the scene. They are good for the
    // current call, as long as the scene's objects are not destroyed meanwhile.
    const Drawables& d = scene.drawables();
    camera_ = nullptr;
    // The first active camera in the scene's order wins. With none, camera_ stays null and the
    // world is just a background colour.
    for (Camera* cam : d.cameras)
        if (cam->isActiveAndEnabled()) {
            camera_ = cam;
            break;
        }
    renderers_.clear();
    for (MeshRenderer* r : d.meshes)
        if (r->material && r->isActiveAndEnabled())
            renderers_.push_back(r);
    texts3d_.clear();
    for (TextMesh* t : d.texts)
        if (!t->text.empty() && t->isActiveAndEnabled())
            texts3d_.push_back(t);
    systems_.clear();
    for (ParticleSystem* p : d.particles)
        if (p->isActiveAndEnabled())
            systems_.push_back(p);
    canvases_.clear();
    for (Canvas* c : d.canvases)
        if (c->isActiveAndEnabled())
            canvases_.push_back(c);
}

// Does nothing before a successful init() or for an empty window; the latter also keeps the aspect
// ratio from dividing by zero. dt moves the particles, while realTime drives the fades and the
// surfaces' animation.
void Renderer::draw(Scene& scene, int width, int height, float dt, double realTime) {
    if (!ok_ || width <= 0 || height <= 0)
        return;
    // stepParticles() compares this number with each emitter's to find those that have gone.
    ++frame_;
    stats_ = {};
    if (record_)
        record_->clear();
    screenW_ = width;
    screenH_ = height;
    collect(scene);
    fades_.update(scene, realTime);
    glViewport(0, 0, width, height);
    // The world is keyed only where a blurred copy of it may be reused: in the menus, not in a run.
    keying_ = blur_.kept || blurredLastFrame_;
    // Emptied before staging, so that the comparison with the kept copy's key at the end is about
    // this frame alone.
    worldKey_.clear();
    stageWorld(width, height, dt, realTime);
    // Set after staging and before the widgets: from here on the first rect() that has something
    // to show draws the world under itself.
    worldPending_ = true;
    drawUi(width, height, realTime);
    drawWorldNow(); // a frame without widgets
    blurredLastFrame_ = stats_.blurs > 0;
    // A kept copy that no longer shows the world goes (and the keying with it, once no blur is drawn).
    if (blur_.kept && stats_.blurs == 0 && worldKey_ != blur_.worldKey)
        blur_.kept = false;
}

// Draws another scene's widgets over the finished frame. Call it after draw(): it replaces the
// collected lists and the camera with this scene's, but neither counts a frame nor clears the
// statistics, so its widgets add to those of draw().
void Renderer::drawOverlay(Scene& scene, int width, int height, double realTime) {
    if (!ok_ || width <= 0 || height <= 0)
        return;
    screenW_ = width;
    screenH_ = height;
    collect(scene);
    glViewport(0, 0, width, height);
    worldPending_ = false; // the world under it is another scene's, drawn already
    keying_ = false;
    drawUi(width, height, realTime);
}

// What the world will draw this frame, found without drawing it: the camera's view, the visible meshes,
// their shadows, the particles moved on by dt and the 3D texts placed. The world is drawn when something
// is first drawn over it (drawWorldNow), into the blur's small copy where the blur covers it all, or not
// at all where a kept blurred copy covers it.
void Renderer::stageWorld(int width, int height, float dt, double realTime) {
    Color bg = camera_ ? camera_->backgroundColor : kDefaultSky;
    stagedBackground_ = bg;
    // Wrapped while still a double, because a float loses fine steps as it grows: 123456.789
    // becomes 456.789, where a float still resolves well under a millisecond.
    stagedTime_ = static_cast<float>(std::fmod(realTime, 1000.0));
    // Keyed before the return for a missing camera, so that an empty world can be told from
    // another one too.
    key(bg);
    key(camera_ != nullptr);
    staged_.clear();
    surfacedStaged_.clear();
    surfaceMaterials_.clear();
    shadows_.clear();
    textQuads_.clear();
    if (!camera_) {
        // The emitters themselves are not touched, so their particles carry on from the same place
        // once a camera is back.
        pointData_.clear(); // no view: the particles wait, as they always did
        return;
    }

    const Transform& ct = camera_->transform();
    Vec3 camPos = ct.position();
    Quat camRot = ct.rotation();
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The far plane is kept at least one unit beyond the near one, so perspective() cannot divide
    // by zero whatever the camera holds.
    float nearP = std::max(0.01f, camera_->nearPlane), farP = std::max(nearP + 1, camera_->farPlane);
    Mat4 view = viewMatrix(camPos, camRot);
    float fovY = viewFieldOfView(*camera_, aspect);
    Mat4 proj = perspective(fovY, aspect, nearP, farP);
    Mat4 viewProj = proj * view;
    // Half the view's width and height at a depth of one. At 60 degrees and 16:9, tanY is 0.577
    // and tanX 1.026.
    float tanY = std::tan(fovY * 3.14159265f / 360.f), tanX = tanY * aspect;
    // Fog: clear up close, the horizon's colour (from the camera's fog colour, the background by default)
    // at its far end.
    float fogEnd = std::clamp(camera_->fogEnd, nearP + 1, farP);
    // At least one unit short of the end, so the fog's range cannot be empty. fogEnd is above 1 by
    // now, so the clamp's upper bound stays above its lower one.
    float fogStart = std::clamp(camera_->fogStart, 0.f, fogEnd - 1);
    world_.look = worldLook(bg, camera_->fogColor.value_or(bg));
    world_.view = view;
    world_.viewProj = viewProj;
    world_.camPos = camPos;
    // The axes are scaled by the half extents, so forward + x * right + y * up is the view
    // direction at screen position x, y in -1..1.
    world_.right = camRot.rotate({1, 0, 0}) * tanX;
    world_.up = camRot.rotate({0, 1, 0}) * tanY;
    world_.forward = camRot.rotate({0, 0, 1});
    world_.nearP = nearP;
    world_.farP = farP;
    world_.tanX = tanX;
    world_.tanY = tanY;
    world_.fogStart = fogStart;
    world_.fogEnd = fogEnd;
    stagedProj_ = proj;
    stagedFovY_ = fovY;
    key(world_); // the sky, the light, the fog and the camera's view
    // After world_ is complete, and before the number of shadows is keyed below.
    stageShadows();

    // Pixels per world unit at a depth of one, for the spheres' levels of detail.
    float pixelsPerUnit = static_cast<float>(height) * 0.5f / tanY;
    for (MeshRenderer* r : renderers_) {
        const Transform& t = r->transform();
        Vec3 s = t.lossyScale();
        // A flattened object is skipped: the normal matrix below divides by each scale.
        if (s.x == 0 || s.y == 0 || s.z == 0)
            continue;
        Vec3 p = t.position();
        // Cheap sphere test against the view volume: most of the track is ahead or behind.
        Vec3 e = view.transformPoint(p);
        float extent = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        // Half the diagonal of a unit cube is 0.866, so this sphere holds any shape that fits in
        // such a cube, however it is rotated.
        float radius = 0.87f * extent;
        float depth = -e.z;
        if (depth + radius < nearP || depth - radius > farP)
            continue;
        // The side planes lean outwards, so a sphere touches one at radius * sqrt(1 + tanX²)
        // beyond depth * tanX. 1 + tanX is already at least that root, and 1.5 leaves some room,
        // so nothing visible is dropped.
        if (std::fabs(e.x) > depth * tanX + radius * 1.5f + radius * tanX)
            continue;
        if (std::fabs(e.y) > depth * tanY + radius * 1.5f + radius * tanY)
            continue;

        int detail = 0;
        // A sphere around or behind the near plane keeps detail 0, which also avoids dividing by a
        // depth near zero. Otherwise the level follows its radius in pixels: scale 2 at depth 20
        // gives 623.5 / 20, about 31.
        if (r->shape == MeshShape::Sphere && depth > nearP)
            detail = sphereDetailFor(0.5f * extent * pixelsPerUnit / depth);
        Quat q = t.rotation();
        // Materials with a surface go to their own program, after the plain ones.
        const bool surfaced = r->material->surface.drawn();
        // Pushed together with surfacedStaged_, so index i means the same object in both;
        // drawSurfaces() depends on it.
        if (surfaced)
            surfaceMaterials_.push_back(r->material);
        Staged& st = surfaced ? surfacedStaged_.emplace_back() : staged_.emplace_back();
        st.mesh = meshSlot(r->shape, detail);
        Mat4 model = modelMatrix(p, q, s);
        std::copy(model.m, model.m + 16, st.instance.model);
        // Normals need the inverse transpose of the model matrix, which for a rotation and a scale
        // is the rotation with each axis divided by its scale. With the model matrix itself,
        // normals on unevenly stretched objects would tilt off the surface.
        Vec3 ax = q.rotate({1, 0, 0}) * (1 / s.x), ay = q.rotate({0, 1, 0}) * (1 / s.y),
             az = q.rotate({0, 0, 1}) * (1 / s.z);
        float normal[9] = {ax.x, ax.y, ax.z, ay.x, ay.y, ay.z, az.x, az.y, az.z};
        std::copy(normal, normal + 9, st.instance.normal);
        st.instance.color = r->material->color;
    }
    stats_.meshes = static_cast<int>(staged_.size() + surfacedStaged_.size());
    if (keying_) {
        // The meshes and their shadows are compared one by one (gl_blur.cpp); here, what holds for all.
        static_assert(sizeof(Surface) == 12 * 4, "surfaces are keyed by their bytes: no padding");
        key(staged_.size());
        key(surfacedStaged_.size());
        key(shadows_.size());
        for (const Material* m : surfaceMaterials_)
            key(m->surface);
    }
    stepParticles(dt);
    stageTexts3d(viewProj, width, height, camPos, fovY);
}

// The staged world drawn into the bound framebuffer, of that size: the window's, or the blur's small
// copy, where a world the blur covers all over costs its pixels at the copy's size. What the staging
// placed in the window's pixels (the 3D texts) is scaled to it.
void Renderer::drawStagedWorld(int width, int height, const CopyRect* only) {
    // Cleared before anything is drawn: the 3D texts below go through rect(), which calls
    // drawWorldNow(), and a world still pending would start drawing itself again without end.
    worldPending_ = false;
    Color bg = stagedBackground_;
    glViewport(0, 0, width, height);
    if (only) { // the rest of the framebuffer already shows this world
        // The scissor also limits glClear, so the pixels outside the rectangle keep both colour
        // and depth.
        glEnable(GL_SCISSOR_TEST);
        glScissor(only->x0, only->y0, only->x1 - only->x0, only->y1 - only->y0);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Seen only without a camera, where this colour is the whole world.
    glClearColor(bg.r, bg.g, bg.b, 1);
    if (!camera_) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glClear(GL_DEPTH_BUFFER_BIT); // the sky clears the colours
    drawSky();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE); // the view may mirror the winding; meshes are closed anyway
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms go to the program in use, so each program is selected before its light is applied.
    glUseProgram(meshProgram_);
    applyLight(mu_);
    drawInstances();
    if (!surfacedStaged_.empty()) {
        glUseProgram(surfaceProgram_);
        applyLight(su_.lit);
        glUniform1f(su_.time, stagedTime_);
        drawSurfaces();
    }
    // After the solid meshes, so that their depth hides the particles behind them.
    drawParticles(height);
    // The texts are drawn over everything in the world, whatever their distance.
    glDisable(GL_DEPTH_TEST);
    if (textQuads_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // rect() turns pixels into clip space by screenW_ and screenH_, so they stand for the target's
    // size while the texts are drawn and are put back afterwards. For a 320 pixel copy of a 1280
    // pixel window, kx is 0.25.
    const int windowW = screenW_, windowH = screenH_;
    const float kx = static_cast<float>(width) / static_cast<float>(windowW);
    const float ky = static_cast<float>(height) / static_cast<float>(windowH);
    screenW_ = width;
    screenH_ = height;
    glEnable(GL_BLEND);
    for (const TextQuad& q : textQuads_) {
        // A ring round the letters where the text has one, else a soft shadow below them.
        if (q.outline.a > 0.002f)
            textRing(q.x * kx, q.y * ky, q.w * kx, q.h * ky, q.outline, q.texture, q.h * ky * 0.07f);
        else
            rect((q.x + 2 * q.k) * kx, (q.y - 2 * q.k) * ky, q.w * kx, q.h * ky, {0, 0, 0, 0.25f * q.fade}, 0,
                 q.texture, 0, 1, 1, 0);
        rect(q.x * kx, q.y * ky, q.w * kx, q.h * ky, q.color, 0, q.texture, 0, 1, 1, 0);
        ++stats_.texts3d;
    }
    screenW_ = windowW;
    screenH_ = windowH;
    glDisable(GL_SCISSOR_TEST);
}

// Draws the staged world into the window once, at most, per staging; further calls return at once.
// rect() calls this for every widget, so it has to be cheap when nothing is pending.
void Renderer::drawWorldNow() {
    if (!worldPending_)
        return;
    // A widget may be clipped when it triggers this. The world must fill the window regardless, so
    // drawStagedWorld() turns the scissor off and it is turned on again afterwards; the rectangle
    // itself is unchanged.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    drawStagedWorld(screenW_, screenH_);
    stats_.worldDrawn = true;
    // Back to the widget pass's state.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

// The visible meshes in as few draws as there are meshes: the opaque ones grouped by mesh (scene order
// kept within a group) without blending, the shadows on them, then the see-through ones one by one, in
// scene order, blended over them.
void Renderer::drawInstances() {
    // Shadows can exist without plain meshes, so they are still drawn.
    if (staged_.empty()) {
        drawShadows();
        return;
    }
    size_t first[kMeshCount] = {}, count[kMeshCount] = {};
    size_t translucent = 0;
    // A counting sort: count per mesh, turn the counts into starts, then place. Opaque meshes in
    // slots 0, 3, 0 and one see-through give count[0] = 2, count[3] = 1, first[3] = 2, and the
    // see-through one lands at index 3.
    for (const Staged& st : staged_) {
        if (st.instance.color.a < 1)
            ++translucent;
        else
            ++count[st.mesh];
    }
    size_t next = 0;
    for (int m = 0; m < kMeshCount; ++m) {
        first[m] = next;
        next += count[m];
    }
    instances_.resize(staged_.size());
    translucentMeshes_.clear();
    // A moving copy of the starts, since first[] is needed again for the draws.
    size_t fill[kMeshCount];
    std::copy(first, first + kMeshCount, fill);
    for (const Staged& st : staged_) {
        if (st.instance.color.a < 1) {
            // After the loop above, next is the number of opaque instances, so the see-through
            // ones follow them in the same buffer.
            instances_[next + translucentMeshes_.size()] = st.instance;
            translucentMeshes_.push_back(st.mesh);
        } else {
            instances_[fill[st.mesh]++] = st.instance;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    glDisable(GL_BLEND);
    for (int m = 0; m < kMeshCount; ++m) {
        if (count[m] == 0)
            continue;
        glBindVertexArray(meshes_[m].vao);
        pointInstances(first[m]);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[m].count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(count[m]));
        ++stats_.meshDraws;
    }
    drawShadows();
    if (translucent > 0) {
        // drawShadows() comes in between and may leave another program and buffer bound.
        glUseProgram(meshProgram_);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < translucent; ++i) {
        const Mesh& mesh = meshes_[translucentMeshes_[i]];
        glBindVertexArray(mesh.vao);
        // One draw per instance keeps the scene order, because blending depends on what is already
        // there.
        pointInstances(next + i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr, 1);
        ++stats_.meshDraws;
    }
}

// The meshes whose material has a surface, one by one in scene order, each with its material's pattern.
void Renderer::drawSurfaces() {
    // Reuses instances_ and the buffer: glBufferData has already copied what drawInstances() put
    // there. Expects surfaceProgram_ to be in use, with its light and time set.
    instances_.resize(surfacedStaged_.size());
    for (size_t i = 0; i < surfacedStaged_.size(); ++i)
        instances_[i] = surfacedStaged_[i].instance;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    const Material* last = nullptr;
    for (size_t i = 0; i < surfacedStaged_.size(); ++i) {
        // The uniforms keep their values between draws, so they are set again only when the
        // material changes from one mesh to the next.
        if (surfaceMaterials_[i] != last) {
            last = surfaceMaterials_[i];
            const Surface& sf = last->surface;
            glUniform1i(su_.pattern, static_cast<int>(sf.pattern));
            glUniform4f(su_.ink, sf.ink.r, sf.ink.g, sf.ink.b, sf.ink.a);
            // A count of zero or less falls back to a single tile.
            glUniform1f(su_.tiles, sf.tiles > 0 ? sf.tiles : 1.f);
            glUniform4f(su_.frame, sf.frame.r, sf.frame.g, sf.frame.b, sf.frame.a);
            glUniform1f(su_.shine, sf.shine);
            glUniform1f(su_.glow, sf.glow);
        }
        const Mesh& mesh = meshes_[surfacedStaged_[i].mesh];
        glBindVertexArray(mesh.vao);
        pointInstances(i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr, 1);
        ++stats_.meshDraws;
    }
}

// The particles moved on by dt (game time: they stand still in a paused game), into pointData_; the
// emitters not seen this frame are forgotten.
void Renderer::stepParticles(float dt) {
    pointData_.clear();
    for (ParticleSystem* ps : systems_) {
        // Made on first sight of the object's id and kept between frames, so the particles live
        // here and not in the scene. An emitter that is inactive for one staged frame loses them.
        Emitter& em = emitters_[ps->gameObject().id()];
        em.seenFrame = frame_;
        if (em.particles.capacity() == 0)
            em.particles.reserve(256);
        Vec3 origin = ps->transform().position();
        if (ps->playing() && dt > 0) {
            // The fraction of a particle still owed. At a rate of 30 and a dt of 0.016 it grows by
            // 0.48 a frame, so one appears about every second frame, whatever the frame rate.
            em.carry += ps->rate * dt;
            while (em.carry >= 1 && em.particles.size() < 600) {
                em.carry -= 1;
                auto rnd = [&em] {
                    // A linear congruential step. The low 8 bits, the least random, are dropped,
                    // and dividing by 2^24 makes a 32-bit seed into a number from 0 up to but not
                    // including 1.
                    em.seed = em.seed * 1664525u + 1013904223u;
                    return static_cast<float>(em.seed >> 8) / 16777216.f;
                };
                // A random direction of length one that always points upwards: up is 0.4 or more,
                // and side is what remains for the horizontal part. The speed k is half to all of
                // the system's.
                float a = rnd() * 6.2831853f, up = 0.4f + 0.6f * rnd(), k = ps->speed * (0.5f + 0.5f * rnd());
                float side = std::sqrt(1 - up * up);
                em.particles.push_back({origin, Vec3{std::cos(a) * side, up, std::sin(a) * side} * k, 0,
                                        ps->lifetime * (0.6f + 0.4f * rnd())});
            }
            // The loop stopped at the cap of 600. The debt is dropped, or it would come out as a
            // burst once there is room.
            if (em.carry > 1)
                em.carry = 0;
        }
        for (size_t i = 0; i < em.particles.size();) {
            Particle& p = em.particles[i];
            p.age += dt;
            if (p.age >= p.life) {
                // The last particle takes the dead one's place, which avoids shifting the rest. i
                // stays where it is, so the one moved in gets its own step next.
                p = em.particles.back();
                em.particles.pop_back();
                continue;
            }
            // Gravity of 6 units per second squared. The velocity changes first and the new one
            // moves the particle.
            p.velocity.y -= 6.f * dt;
            p.position += p.velocity * dt;
            // Life is above zero here, since a particle with none was removed by the age test
            // above. The alpha falls evenly from full to nothing.
            float fade = 1 - p.age / p.life;
            pointData_.insert(pointData_.end(), {p.position.x, p.position.y, p.position.z, ps->color.r,
                                                 ps->color.g, ps->color.b, ps->color.a * fade, 0.35f});
            ++i;
        }
    }
    // erase() returns the following entry, so the walk goes on without using an iterator that is
    // gone.
    for (auto it = emitters_.begin(); it != emitters_.end();)
        it = it->second.seenFrame != frame_ ? emitters_.erase(it) : std::next(it);
}

void Renderer::drawParticles(int height) {
    if (pointData_.empty())
        return;
    stats_.particles = static_cast<int>(pointData_.size() / 8);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(pointProgram_);
    glUniformMatrix4fv(pu_.view, 1, GL_FALSE, world_.view.m);
    glUniformMatrix4fv(pu_.proj, 1, GL_FALSE, stagedProj_.m);
    // Taken from the target's height, so particles shrink with the world when it is drawn into a
    // smaller copy.
    glUniform1f(pu_.pointScale,
                static_cast<float>(height) / (2 * std::tan(stagedFovY_ * 3.14159265f / 360.f)));
    glBindVertexArray(pointVao_);
    glBindBuffer(GL_ARRAY_BUFFER, pointVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pointData_.size() * sizeof(float)),
                 pointData_.data(), GL_STREAM_DRAW);
    // Particles are tested against the depth but do not write it, or the clear parts of one would
    // hide those behind it. It must be on again afterwards, because a depth clear obeys this mask
    // too.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_POINTS, 0, stats_.particles);
    glDepthMask(GL_TRUE);
}

// The 3D texts facing the camera, placed in the window's pixels (their textures made now).
void Renderer::stageTexts3d(const Mat4& viewProj, int width, int height, Vec3 camPos, float fovY) {
    float projScale = 1.f / std::tan(fovY * 3.14159265f / 360.f);
    for (TextMesh* t : texts3d_) {
        Vec3 p = t->transform().position();
        float w = 0;
        Vec3 clip = viewProj.transformPoint(p, &w);
        // w is the depth in front of the camera; dividing by one near zero or negative would throw
        // the text across the screen or mirror it.
        if (w <= 0.3f)
            continue; // behind or at the camera
        float sx = (clip.x / w * 0.5f + 0.5f) * static_cast<float>(width);
        float sy = (clip.y / w * 0.5f + 0.5f) * static_cast<float>(height);
        float worldH = 2.5f * t->characterSize * t->transform().lossyScale().y;
        // The text's height in pixels. A height of 2.5 units at depth 20, 60 degrees and 720
        // pixels gives 2.5 * 1.732 * 360 / 20 = 78.
        float px = worldH * projScale * static_cast<float>(height) * 0.5f / w;
        if (px < 5 || px > 2000)
            continue;
        float distance = (p - camPos).length();
        // Full up to 400 units from the camera, half at 850 and gone at 1300.
        float fade = 1 - std::clamp((distance - 400.f) / 900.f, 0.f, 1.f);
        if (fade <= 0.01f)
            continue;
        // Render at a few fixed sizes and scale the quad, so moving texts do not fill the cache.
        int q =
            static_cast<int>(std::pow(1.18f, std::round(std::log(std::min(px, 240.f)) / std::log(1.18f))));
        q = std::clamp(q, 8, 240);
        const TextTexture* tex = texts_.get(t->text, q, true);
        if (!tex)
            continue;
        float k = px / static_cast<float>(q);
        float tw = static_cast<float>(tex->w) * k, th = static_cast<float>(tex->h) * k;
        if (sx + tw / 2 < 0 || sx - tw / 2 > static_cast<float>(width))
            continue;
        if (keying_) {
            key(t->text.data(), t->text.size());
            // The words and everything that decides how they look on screen, so a moved, faded or
            // recoloured text makes the world count as changed.
            const float placed[] = {sx,           sy,           tw,           th,          k,
                                    fade,         t->color.r,   t->color.g,   t->color.b,  t->color.a,
                                    t->outline.r, t->outline.g, t->outline.b, t->outline.a};
            key(placed);
        }
        // Just the texture's name is kept, so the cached texture has to survive until the world is
        // drawn.
        textQuads_.push_back({sx - tw / 2, sy - th / 2, tw, th, k, fade, withAlpha(t->color, fade),
                              withAlpha(t->outline, fade), tex->texture});
    }
}

// ---------------------------------------------------------------- widgets

void Renderer::rect(float x, float y, float w, float h, Color c, float radius, GLuint texture, float u0,
                    float v0, float u1, float v1) {
    // Nothing to see, so nothing is drawn, and the pending world is not triggered either. An alpha
    // of 0.002 is about half of one 8-bit colour step.
    if (w <= 0 || h <= 0 || c.a <= 0.002f)
        return;
    // Must come before the program is chosen, because drawing the world selects other programs and
    // may itself go through rect().
    drawWorldNow(); // what a widget is drawn over
    glUseProgram(uiProgram_);
    glUniform2f(uu_.screen, static_cast<float>(screenW_), static_cast<float>(screenH_));
    glUniform4f(uu_.rect, x, y, w, h);
    glUniform4f(uu_.uv, u0, v0, u1, v1);
    glUniform4f(uu_.color, c.r, c.g, c.b, c.a);
    // At most half the shorter side, where the ends become half circles: a radius of 999 on a 100
    // by 40 box becomes 20.
    glUniform1f(uu_.radius, std::min(radius, std::min(w, h) / 2));
    // Texture 0 stands for a plain coloured box.
    glUniform1i(uu_.useTex, texture ? 1 : 0);
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(uu_.tex, 0);
    }
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.widgets;
}

// The letters drawn in the ring's colour all round them, out to `width` pixels, on rings close enough that
// no gap shows between two of their copies; the letters go over them.
void Renderer::textRing(float x, float y, float w, float h, Color ring, GLuint texture, float width) {
    // Rings 1.5 pixels apart from the outside in: a width of 4 gives 4, 2.5 and 1. A width of 0.25
    // or less draws none.
    for (float radius = width; radius > 0.25f; radius -= 1.5f) {
        // About one copy per 1.5 pixels of circumference, so a radius of 4 takes 17. Each copy is
        // a draw of its own: a width of 4 costs 17 + 11 + 8 = 36, so wide rings are dear.
        int steps = std::clamp(static_cast<int>(std::ceil(radius * 6.2832f / 1.5f)), 8, 48);
        for (int k = 0; k < steps; ++k) {
            float a = static_cast<float>(k) * 6.2832f / static_cast<float>(steps);
            // The v range runs from 1 down to 0, which turns the picture over: text textures have
            // their top row first, while y grows upwards here.
            rect(x + radius * std::cos(a), y + radius * std::sin(a), w, h, ring, 0, texture, 0, 1, 1, 0);
        }
    }
}

// Draws one line of text centred vertically in its box and returns where the letters went, without
// the ring. The result is an empty Box when there was nothing to draw or no texture for it.
Renderer::Box Renderer::text(std::string_view s, float x, float y, float w, float h, int px, bool bold,
                             int align, Color c, bool shrinkToFit, float stretch, Color outline,
                             float outlinePx) {
    if (s.empty() || c.a <= 0.002f)
        return {};
    const TextTexture* tex = texts_.get(s, px, bold);
    if (!tex)
        return {};
    float tw = static_cast<float>(tex->w) * stretch, th = static_cast<float>(tex->h) * stretch;
    // Both sides shrink by the same factor to keep the letters' shape: 300 by 30 in a box 200 wide
    // becomes 200 by 20. A box without width is taken as no limit.
    if (shrinkToFit && tw > w && w > 0) { // too long for its box: shrink rather than spill over neighbours
        float k = w / tw;
        tw *= k;
        th *= k;
    }
    // An align of 0 is left, 2 is right, anything else centres. Rounding to whole pixels keeps
    // unscaled letters sharp, as their texels then fall on pixels.
    float tx = std::round(align == 0 ? x : (align == 2 ? x + w - tw : x + (w - tw) / 2));
    float ty = std::round(y + (h - th) / 2);
    // Before the letters, which must cover the ring's inside. The text's own alpha is passed on so
    // that both fade together.
    if (outline.a > 0.002f && outlinePx >= 0.5f)
        textRing(tx, ty, tw, th, withAlpha(outline, c.a), tex->texture, outlinePx);
    rect(tx, ty, tw, th, c, 0, tex->texture, 0, 1, 1, 0);
    return {tx, ty, tw, th};
}

} // namespace tessaro::sdl
