/*
 * Builds the vertex and index lists of the cube, plane, diamond and sphere, and picks a sphere's
 * level of detail from its radius in pixels. The shapes are centred on the origin and span one
 * unit, which other code counts on: the surface shader adds 0.5 to local coordinates to get 0 to 1
 * across a side, and the shadows take half the scale as half the size. Flat faces repeat their
 * corners so that each carries its own normal; the sphere's triangles share vertices.
 */
#include "platform/sdl/mesh_shapes.hpp"

#include <cmath>
#include <initializer_list>

#include "platform/util/math.hpp"

namespace tessaro::sdl {

namespace {

void vertex(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// Six floats make a vertex: a finished cube's 144 floats give 24. Past 65535 the 16-bit result
// would wrap.
uint16_t vertexCount(const MeshData& m) {
    return static_cast<uint16_t>(m.vertices.size() / 6);
}

// Two triangles a b c and a c d, as the faces have always been cut.
void quadFace(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Taken before the corners go in, so that the offsets below land on this face's own vertices:
    // 4 for a cube's second face.
    uint16_t first = vertexCount(m);
    for (Vec3 p : {a, b, c, d})
        vertex(m, p, n);
    for (int k : {0, 1, 2, 0, 2, 3})
        m.indices.push_back(static_cast<uint16_t>(first + k));
}

} // namespace

MeshData cubeMesh() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.f, 1.f}) {
            Vec3 n, u, w;
            if (axis == 0) {
                n = {s, 0, 0};
                u = {0, 1, 0};
                w = {0, 0, 1};
            }
            if (axis == 1) {
                n = {0, s, 0};
                u = {0, 0, 1};
                w = {1, 0, 0};
            }
            if (axis == 2) {
                n = {0, 0, s};
                u = {1, 0, 0};
                w = {0, 1, 0};
            }
            Vec3 c = n * h;
            // u cross w is the positive axis for both signs of s, so the side a face looks to
            // comes from n, not from its winding.
            quadFace(m, c - u * h - w * h, c + u * h - w * h, c + u * h + w * h, c - u * h + w * h, n);
        }
    return m;
}

MeshData planeMesh() {
    MeshData m;
    quadFace(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

MeshData diamondMesh() {
    MeshData m;
    const float h = 0.5f;
    Vec3 top{0, h, 0}, bottom{0, -h, 0};
    Vec3 ring[4] = {{h, 0, 0}, {0, 0, h}, {-h, 0, 0}, {0, 0, -h}};
    auto face = [&m](Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
        // Every face normal points away from the centre whatever the winding.
        if (dot(n, (a + b + c) * (1.f / 3)) < 0)
            n = n * -1.f;
        uint16_t first = vertexCount(m);
        for (Vec3 p : {a, b, c})
            vertex(m, p, n);
        for (int k : {0, 1, 2})
            m.indices.push_back(static_cast<uint16_t>(first + k));
    };
    for (int i = 0; i < 4; ++i) {
        Vec3 a = ring[i], b = ring[(i + 1) % 4];
        // With a on +x and b on +z the cross product points inward, along (-1, -1, -1), hence the
        // sign change.
        face(top, a, b, cross(a - top, b - top).normalized() * -1.f);
        face(bottom, b, a, cross(b - bottom, a - bottom).normalized() * -1.f);
    }
    return m;
}

MeshData sphereMesh(int rings, int segments) {
    MeshData m;
    auto at = [rings, segments](int r, int s) {
        float th = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
        float ph = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
        return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    // A grid with the seam column doubled (its last column is computed, as the faces always were).
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            Vec3 p = at(r, s);
            vertex(m, p * 0.5f, p); // smooth normals: each vertex's own direction
        }
    // A row holds segments + 1 vertices because of the doubled seam: with 12 segments, row 2,
    // column 3 is 29.
    auto index = [segments](int r, int s) { return static_cast<uint16_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint16_t a = index(r, s), b = index(r + 1, s), c = index(r + 1, s + 1), d = index(r, s + 1);
            // The triangle that meets a pole in two of its corners has no area: left out.
            if (r != rings - 1)
                m.indices.insert(m.indices.end(), {a, b, c});
            if (r != 0)
                m.indices.insert(m.indices.end(), {a, c, d});
        }
    return m;
}

int sphereDetailFor(float radiusPixels) {
    // The first match wins, so the table's order matters; a radius equal to a threshold moves on,
    // and one above none gets the last entry.
    for (int i = 0; i < kSphereDetailCount; ++i)
        if (radiusPixels > kSphereDetails[i].minRadiusPixels)
            return i;
    return kSphereDetailCount - 1;
}

} // namespace tessaro::sdl
