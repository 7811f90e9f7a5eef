// The shapes the window draws meshes with, and the sphere's levels of detail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/sdl/mesh_shapes.hpp"
#include "platform/util/math.hpp"

using namespace tessaro;
using namespace tessaro::sdl;

namespace {

Vec3 position(const MeshData& m, size_t v) {
    return {m.vertices[v * 6], m.vertices[v * 6 + 1], m.vertices[v * 6 + 2]};
}
Vec3 normal(const MeshData& m, size_t v) {
    return {m.vertices[v * 6 + 3], m.vertices[v * 6 + 4], m.vertices[v * 6 + 5]};
}

// Twice the area of every triangle added up, and whether each one faces away from the centre.
struct Triangles {
    size_t count = 0, facingOut = 0;
    float area = 0;
};
Triangles triangles(const MeshData& m) {
    Triangles t;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = position(m, m.indices[i]), b = position(m, m.indices[i + 1]),
             c = position(m, m.indices[i + 2]);
        Vec3 n = normal(m, m.indices[i]) + normal(m, m.indices[i + 1]) + normal(m, m.indices[i + 2]);
        ++t.count;
        t.area += cross(b - a, c - a).length();
        t.facingOut += dot(n, a + b + c) > 0;
    }
    return t;
}

} // namespace

TEST(MeshShapes, ClosedShapesOfUnitSizeWithOutwardNormals) {
    const struct {
        const char* name;
        MeshData mesh;
        size_t triangles;
        float area; // twice the surface
    } cases[] = {
        {"cube", cubeMesh(), 12, 12},
        {"plane", planeMesh(), 2, 2},
        {"diamond", diamondMesh(), 8, 8 * 0.4330127f}, // faces of side 0.5 x sqrt 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Triangles t = triangles(c.mesh);
        EXPECT_EQ(t.count, c.triangles);
        EXPECT_NEAR(t.area, c.area, 1e-4f);
        if (std::string(c.name) != "plane") { // the plane has no inside
            EXPECT_EQ(t.facingOut, t.count);
        }
        for (uint16_t i : c.mesh.indices)
            EXPECT_LT(i, c.mesh.vertices.size() / 6);
    }
}

TEST(MeshShapes, EverySphereLevelIsOnTheSphereWithoutPoleSlivers) {
    for (const SphereDetail& d : kSphereDetails) {
        SCOPED_TRACE(d.segments);
        MeshData m = sphereMesh(d.rings, d.segments);
        for (size_t v = 0; v < m.vertices.size() / 6; ++v) {
            EXPECT_NEAR(position(m, v).length(), 0.5f, 1e-5f);
            EXPECT_NEAR((normal(m, v) - position(m, v) * 2).length(), 0, 1e-5f); // smooth: its own direction
        }
        // Two triangles a quad, one a quad of each polar row (the other would have no area).
        Triangles t = triangles(m);
        EXPECT_EQ(t.count, static_cast<size_t>(2 * d.rings * d.segments - 2 * d.segments));
        EXPECT_EQ(t.facingOut, t.count);
    }
}

TEST(MeshShapes, ACoarserSphereIsUsedOnlyWhereItsOutlineStraysUnderHalfAPixel) {
    // A level is drawn up to the radius at which the next finer one takes over; there its polygon strays
    // from the true outline by r (1 - cos(pi / n)) around and r (1 - cos(pi / 2 rings)) over the poles.
    for (int k = 1; k < kSphereDetailCount; ++k) {
        float r = kSphereDetails[k - 1].minRadiusPixels;
        const SphereDetail& d = kSphereDetails[k];
        float around = r * (1 - std::cos(3.14159265f / static_cast<float>(d.segments)));
        float overPoles = r * (1 - std::cos(3.14159265f / static_cast<float>(2 * d.rings)));
        EXPECT_LE(std::max(around, overPoles), 0.5f + 1e-3f) << "level " << k;
    }
    const struct {
        float radius;
        int level;
    } picks[] = {{400, 0},  {19.6f, 0}, {19.5f, 1}, {10.5f, 1}, {9, 2},
                 {3.8f, 2}, {3.7f, 3},  {0.2f, 3},  {0, 3}};
    for (const auto& p : picks)
        EXPECT_EQ(sphereDetailFor(p.radius), p.level) << p.radius;
}
