#pragma once
// The shapes meshes are drawn with, as indexed triangle lists of position + normal (six floats a
// vertex), and the levels of detail of the sphere: as many vertices as its size on screen needs.
#include <cstdint>
#include <vector>

namespace tessaro::sdl {

struct MeshData {
    std::vector<float> vertices; // x y z, nx ny nz
    std::vector<uint16_t> indices;
};

MeshData cubeMesh();  // unit cube, flat faces
MeshData planeMesh(); // unit square in x-z facing +y
MeshData diamondMesh();
// Unit-diameter sphere with smooth normals, rings from pole to pole and segments around.
MeshData sphereMesh(int rings, int segments);

struct SphereDetail {
    int rings, segments;
    // Used while the sphere's radius on screen is above this many pixels (the finest level has 0): its
    // outline then strays less than half a pixel from the full level's, or from the true circle.
    float minRadiusPixels;
};
// Finest first; the first is the full sphere.
inline constexpr SphereDetail kSphereDetails[] = {{12, 20, 19.5f}, {8, 14, 10}, {6, 10, 3.7f}, {4, 6, 0}};
inline constexpr int kSphereDetailCount = sizeof kSphereDetails / sizeof kSphereDetails[0];
// The level to draw a sphere of this radius on screen with (index into kSphereDetails).
int sphereDetailFor(float radiusPixels);

} // namespace tessaro::sdl
