/*
 * Hands out linked shader programs, taken from a file kept by an earlier launch when one fits and
 * otherwise built from their GLSL. The way in is link: it gets a file name from fileFor, tries
 * load, and on a 0 compiles the sources and passes the result to keep. The name is a hash of the
 * driver's strings and both sources, so a changed shader or driver looks for another file, and the
 * former one stays in the folder. Trouble with the folder or a file costs a compile and does not
 * fail link. A GL context must be current, since even the file name depends on the driver's
 * answers.
 */
#include "platform/sdl/gl_program_cache.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/sdl/gl_renderer.hpp"

namespace tessaro::sdl {

namespace {

// A kept program's file: this tag, the driver's binary format and the binary's size (both 32-bit, in
// the machine's order: the file never leaves the machine), then the binary.
constexpr char kTag[8] = {'T', 'S', 'P', 'R', 'O', 'G', '1', '\0'};

// Takes the hash so far and returns it extended, so texts can be chained. A null text, which
// glGetString gives on an error, counts as an empty one.
uint64_t fnv1a(uint64_t h, const char* text) {
    for (const char* c = text ? text : ""; *c; ++c) {
        h ^= static_cast<unsigned char>(*c);
        h *= 0x100000001b3ull;
    }
    return (h ^ 0xff) * 0x100000001b3ull; // the end of one text, so "ab"+"c" is not "a"+"bc"
}

const char* glText(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

ProgramCache::ProgramCache(std::filesystem::path dir, Log* log) : dir_(std::move(dir)), log_(log) {}

std::filesystem::path ProgramCache::fileFor(const char* vs, const char* fs) const {
    if (dir_.empty())
        return {};
    uint64_t h = 0xcbf29ce484222325ull;
    // The order of the parts is part of the key: changing it renames every program, and the kept
    // files are no longer found.
    for (const char* part : {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), vs, fs})
        h = fnv1a(h, part);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
    return dir_ / name;
}

GLuint ProgramCache::link(const char* vs, const char* fs, std::string* err) {
    std::filesystem::path file = fileFor(vs, fs);
    if (!file.empty())
        if (GLuint p = load(file)) {
            ++loaded_;
            return p;
        }
    GLuint p = sdl::link(vs, fs, err);
    if (!p)
        return 0;
    ++compiled_;
    // The outcome of keep is not looked at: the program is already usable, written or not.
    if (!file.empty())
        keep(p, file);
    return p;
}

GLuint ProgramCache::load(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    // No file yet is the ordinary first launch, so nothing is logged.
    if (!in)
        return 0;
    char tag[sizeof kTag];
    uint32_t format = 0, size = 0;
    std::vector<char> binary;
    // The size is checked before it sizes the buffer, so a damaged header cannot ask for a huge
    // allocation.
    bool whole = std::fread(tag, 1, sizeof tag, in) == sizeof tag &&
                 std::memcmp(tag, kTag, sizeof tag) == 0 && std::fread(&format, sizeof format, 1, in) == 1 &&
                 std::fread(&size, sizeof size, 1, in) == 1 && size > 0 && size <= kMaxProgramBytes;
    if (whole) {
        binary.resize(size);
        // The file must end right after the binary: with 16 bytes of header, a size of 1000 fits a
        // file of 1016 bytes and no other.
        whole = std::fread(binary.data(), 1, size, in) == size && std::fgetc(in) == EOF;
    }
    std::fclose(in);
    if (!whole) {
        if (log_)
            log_->info(LogLine() << "a kept shader program is damaged and made again: " << file.string());
        return 0;
    }
    GLuint p = glCreateProgram();
    glProgramBinary(p, format, binary.data(), static_cast<GLsizei>(size));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) { // another driver's, or another build's: compiled again and kept anew
        glDeleteProgram(p);
        // The refusal can leave GL errors pending; they are drained so that a later glGetError
        // does not report them.
        while (glGetError() != GL_NO_ERROR) {
        }
        return 0;
    }
    return p;
}

void ProgramCache::keep(GLuint program, const std::filesystem::path& file) {
    GLint size = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
    if (size <= 0 || static_cast<size_t>(size) > kMaxProgramBytes)
        return; // a driver that gives no binaries: every launch compiles
    std::vector<char> binary(static_cast<size_t>(size));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, size, &written, &format, binary.data());
    if (written <= 0) {
        while (glGetError() != GL_NO_ERROR) {
        }
        return;
    }
    auto fail = [&](const std::string& why) {
        if (!warned_ && log_)
            log_->info(LogLine() << "shader programs are not kept in " << dir_.string() << " (" << why
                                 << "): each launch compiles them");
        warned_ = true;
    };
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec)
        return fail(ec.message());
    // Written aside and renamed: a launch that stops halfway leaves no half program behind.
    std::filesystem::path aside = file;
    // The process id keeps two running copies of the game from writing the same aside file.
    aside += ".part" + std::to_string(getpid());
    std::FILE* out = std::fopen(aside.c_str(), "wb");
    if (!out)
        return fail(std::strerror(errno));
    const uint32_t format32 = format, size32 = static_cast<uint32_t>(written);
    bool ok = std::fwrite(kTag, 1, sizeof kTag, out) == sizeof kTag &&
              std::fwrite(&format32, sizeof format32, 1, out) == 1 &&
              std::fwrite(&size32, sizeof size32, 1, out) == 1 &&
              std::fwrite(binary.data(), 1, size32, out) == size32;
    // Closing comes first in the condition so that it happens even after a failed write; it also
    // flushes, so a full disk may show only here.
    ok = std::fclose(out) == 0 && ok;
    if (ok)
        std::filesystem::rename(aside, file, ec);
    if (!ok || ec) {
        // The reason is taken before the removal, which overwrites ec.
        std::string why = ok ? ec.message() : "cannot write " + aside.string();
        std::filesystem::remove(aside, ec);
        fail(why);
    }
}

} // namespace tessaro::sdl
