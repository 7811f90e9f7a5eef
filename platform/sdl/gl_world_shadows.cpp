// Soft shadows under the meshes that cast them, from their transforms every frame: a blurred footprint
// on the top of the receiver below, wider, softer and lighter the higher the caster is, leaning a little
// away from the sun. Drawn in one instanced call over the opaque meshes, so they cost their few pixels.
#include <algorithm>
#include <cmath>

#include "platform/render.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/sdl/gl_renderer.hpp"

namespace tessaro::sdl {

namespace {

// How far a shadow leans along the sun's slant (1: the true projection), so that it stays under the
// caster, where it tells where the caster stands or will land.
constexpr float kLean = 0.55f;

} // namespace

void Renderer::stageShadows() {
    shadows_.clear();
    receivers_.clear();
    for (const MeshRenderer* r : renderers_)
        if (r->receivesShadows) {
            const Transform& t = r->transform();
            Vec3 p = t.position(), s = t.lossyScale();
            float top = r->shape == MeshShape::Plane ? p.y : p.y + std::fabs(s.y) / 2;
            float hx = std::fabs(s.x) / 2, hz = std::fabs(s.z) / 2;
            receivers_.push_back({p.x - hx, p.z - hz, p.x + hx, p.z + hz, top});
        }
    if (receivers_.empty())
        return;
    const Vec3 sun = world_.look.sunDirection;
    for (const MeshRenderer* r : renderers_) {
        if (!r->castsShadow)
            continue;
        const Transform& t = r->transform();
        Vec3 p = t.position(), s = t.lossyScale();
        const ShadowReceiver* below = nullptr;
        for (const ShadowReceiver& g : receivers_)
            if (p.x >= g.minX && p.x <= g.maxX && p.z >= g.minZ && p.z <= g.maxZ && p.y >= g.top &&
                (!below || g.top > below->top))
                below = &g;
        if (!below)
            continue;
        Quat q = t.rotation();
        Vec3 axes[3] = {q.rotate({1, 0, 0}) * s.x, q.rotate({0, 1, 0}) * s.y, q.rotate({0, 0, 1}) * s.z};
        // The footprint: the box of the shape's projection on the ground, along the caster's own heading.
        float ax = axes[0].x, az = axes[0].z;
        float len = std::sqrt(ax * ax + az * az);
        Vec2 u = len > 1e-4f ? Vec2{ax / len, az / len} : Vec2{1, 0};
        Vec2 w{-u.y, u.x};
        float hu = 0, hw = 0, hy = 0;
        for (const Vec3& a : axes) {
            hu += std::fabs(a.x * u.x + a.z * u.y) / 2;
            hw += std::fabs(a.x * w.x + a.z * w.y) / 2;
            hy += std::fabs(a.y) / 2;
        }
        if (hu < 1e-3f || hw < 1e-3f)
            continue;
        float above = p.y - below->top;           // the caster's middle over the ground
        float height = std::max(0.f, above - hy); // its bottom
        float size = hu + hw;
        float spread = 1.06f + 0.12f * height / size;
        Vec3 at{p.x - sun.x / sun.y * above * kLean, below->top + 0.002f,
                p.z - sun.z / sun.y * above * kLean};
        // Culled like the meshes, from the shadow's middle and reach.
        float reach = (std::max(hu, hw) * spread + height) * 1.5f;
        Vec3 e = world_.view.transformPoint(at);
        float depth = -e.z;
        if (depth + reach < world_.nearP || depth - reach > world_.farP ||
            std::fabs(e.x) > depth * world_.tanX + reach * (1.5f + world_.tanX) ||
            std::fabs(e.y) > depth * world_.tanY + reach * (1.5f + world_.tanY))
            continue;
        float soft = 0.16f * size + 0.25f * height;
        float strength = 0.9f / (1 + 0.3f * height / size);
        ShadowInstance& sh = shadows_.emplace_back();
        sh = {{at.x, at.y, at.z},
              {u.x, u.y},
              {hu * spread, hw * spread, soft, strength},
              r->shape == MeshShape::Cube || r->shape == MeshShape::Plane ? 0.f : 1.f,
              {below->minX, below->minZ, below->maxX, below->maxZ}};
    }
}

void Renderer::drawShadows() {
    stats_.shadows = static_cast<int>(shadows_.size());
    if (shadows_.empty())
        return;
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(hu_.viewProj, 1, GL_FALSE, world_.viewProj.m);
    glUniform3f(hu_.camPos, world_.camPos.x, world_.camPos.y, world_.camPos.z);
    glUniform2f(hu_.fog, world_.fogStart, world_.fogEnd);
    const Color& tint = world_.look.shadowTint;
    glUniform3f(hu_.tint, tint.r, tint.g, tint.b);
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadows_.size() * sizeof(ShadowInstance)),
                 shadows_.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO); // multiplied into the ground
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace tessaro::sdl
