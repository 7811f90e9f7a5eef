#pragma once
// The window's shader programs kept on disk between launches, as the driver gives them
// (glGetProgramBinary): a launch after the first loads each program instead of compiling its GLSL, so
// the driver's compiler, its library of built-in functions and the programs' parse trees are never made.
// On the software renderer that is a fifth of what the window holds at its first frame. A program is
// found by its sources and the driver's name and version; one the driver refuses (a driver updated in
// place) is compiled again and kept anew. Without a folder every program is compiled, as it always was.
#include <GL/glcorearb.h>

#include <filesystem>
#include <string>

#include "platform/util/log.hpp"

namespace tessaro::sdl {

class ProgramCache {
  public:
    // The largest program file read back; the game's largest is some 20 KB.
    static constexpr size_t kMaxProgramBytes = 4u << 20;

    // dir empty: nothing kept, nothing read.
    explicit ProgramCache(std::filesystem::path dir = {}, Log* log = nullptr);

    // The program of the two shaders, linked: loaded when kept, else compiled (and kept). 0 (and why in
    // err) when the shaders do not compile or link.
    GLuint link(const char* vertexShader, const char* fragmentShader, std::string* err);

    const std::filesystem::path& dir() const { return dir_; }
    int loaded() const { return loaded_; }     // programs loaded from the folder
    int compiled() const { return compiled_; } // programs compiled from their sources

    // The file a program of these sources would be kept in (empty without a folder).
    std::filesystem::path fileFor(const char* vertexShader, const char* fragmentShader) const;

  private:
    GLuint load(const std::filesystem::path& file);
    void keep(GLuint program, const std::filesystem::path& file);

    std::filesystem::path dir_;
    Log* log_;
    int loaded_ = 0, compiled_ = 0;
    bool warned_ = false; // a folder that cannot be written is said once
};

} // namespace tessaro::sdl
