// The world's sky and light, and the set-up of the world's own passes (the shadows' program too).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/sdl/gl_renderer.hpp"

namespace tessaro::sdl {

namespace {

// The sky's grid: a few columns (enough for a rolled view) and rows close enough for its ramp.
constexpr int kSkyColumns = 4, kSkyRows = 40;

} // namespace

bool Renderer::initWorldLook(std::string* err) {
    skyProgram_ = programs_.link(skyVertexShader(), skyFragmentShader(), err);
    shadowProgram_ = skyProgram_ ? programs_.link(shadowVertexShader(), shadowFragmentShader(), err) : 0;
    if (!shadowProgram_)
        return false;
    auto sky = [this](const char* name) { return glGetUniformLocation(skyProgram_, name); };
    ku_ = {sky("uRight"), sky("uUp"),     sky("uForward"), sky("uHorizon"),
           sky("uSky"),   sky("uZenith"), sky("uSkyAt"),   sky("uBottom")};
    auto shadow = [this](const char* name) { return glGetUniformLocation(shadowProgram_, name); };
    hu_ = {shadow("uViewProj"), shadow("uCamPos"), shadow("uFog"), shadow("uTint")};

    std::vector<float> grid;
    for (int r = 0; r <= kSkyRows; ++r)
        for (int c = 0; c <= kSkyColumns; ++c)
            grid.insert(grid.end(), {static_cast<float>(c) / kSkyColumns * 2 - 1,
                                     static_cast<float>(r) / kSkyRows * 2 - 1});
    std::vector<uint16_t> cells;
    for (int r = 0; r < kSkyRows; ++r)
        for (int c = 0; c < kSkyColumns; ++c) {
            auto at = [](int row, int col) { return static_cast<uint16_t>(row * (kSkyColumns + 1) + col); };
            cells.insert(cells.end(), {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1),
                                       at(r + 1, c)});
        }
    skyCount_ = static_cast<GLsizei>(cells.size());
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glGenBuffers(1, &skyIbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * sizeof(uint16_t)),
                 cells.data(), GL_STATIC_DRAW);

    // The shadows: the unit quad's corners, and one instance per shadow.
    glGenVertexArrays(1, &shadowVao_);
    glGenBuffers(1, &shadowVbo_);
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(ShadowInstance));
    auto field = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    struct Attribute {
        GLuint location;
        GLint size;
        size_t offset;
    };
    for (Attribute a :
         {Attribute{1, 3, offsetof(ShadowInstance, centre)}, Attribute{2, 2, offsetof(ShadowInstance, axis)},
          Attribute{3, 4, offsetof(ShadowInstance, shape)}, Attribute{4, 1, offsetof(ShadowInstance, round)},
          Attribute{5, 4, offsetof(ShadowInstance, clip)}}) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride, field(a.offset));
        glVertexAttribDivisor(a.location, 1);
    }
    glBindVertexArray(0);
    shadows_.reserve(2048); // as many as the renderers gathered
    receivers_.reserve(16);
    return true;
}

void Renderer::releaseWorldLook() {
    for (GLuint b : {skyVbo_, skyIbo_, shadowVbo_})
        if (b)
            glDeleteBuffers(1, &b);
    for (GLuint a : {skyVao_, shadowVao_})
        if (a)
            glDeleteVertexArrays(1, &a);
    for (GLuint p : {skyProgram_, shadowProgram_})
        if (p)
            glDeleteProgram(p);
}

void Renderer::applyLight(const LitUniforms& u) const {
    const WorldLook& l = world_.look;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, world_.viewProj.m);
    glUniform3f(u.lightDir, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
    glUniform3f(u.sun, l.sun.r, l.sun.g, l.sun.b);
    glUniform3f(u.skyLight, l.skyLight.r, l.skyLight.g, l.skyLight.b);
    glUniform3f(u.groundLight, l.groundLight.r, l.groundLight.g, l.groundLight.b);
    glUniform3f(u.camPos, world_.camPos.x, world_.camPos.y, world_.camPos.z);
    glUniform3f(u.fogColor, l.horizon.r, l.horizon.g, l.horizon.b);
    glUniform2f(u.fog, world_.fogStart, world_.fogEnd);
}

// Behind everything: the horizon's colour below the horizon (where the ground mostly covers it), the
// sky's grid above.
void Renderer::drawSky() {
    const WorldLook& l = world_.look;
    glClearColor(l.horizon.r, l.horizon.g, l.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The horizon crosses the screen where forward + x right + y up is level; the grid starts at its
    // lower end. Upside down or looking straight up or down: over the whole screen.
    float bottom = -1;
    if (world_.up.y > 1e-4f) {
        float left = -(world_.forward.y - world_.right.y) / world_.up.y;
        float right = -(world_.forward.y + world_.right.y) / world_.up.y;
        bottom = std::clamp(std::min(left, right), -1.f, 1.f);
    }
    if (bottom >= 1)
        return; // the view is all below the horizon
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniform3f(ku_.right, world_.right.x, world_.right.y, world_.right.z);
    glUniform3f(ku_.up, world_.up.x, world_.up.y, world_.up.z);
    glUniform3f(ku_.forward, world_.forward.x, world_.forward.y, world_.forward.z);
    glUniform3f(ku_.horizon, l.horizon.r, l.horizon.g, l.horizon.b);
    glUniform3f(ku_.sky, l.sky.r, l.sky.g, l.sky.b);
    glUniform3f(ku_.zenith, l.zenith.r, l.zenith.g, l.zenith.b);
    glUniform1f(ku_.skyAt, kSkyElevation);
    glUniform1f(ku_.bottom, bottom);
    glBindVertexArray(skyVao_);
    glDrawElements(GL_TRIANGLES, skyCount_, GL_UNSIGNED_SHORT, nullptr);
    glDepthMask(GL_TRUE);
}

} // namespace tessaro::sdl
