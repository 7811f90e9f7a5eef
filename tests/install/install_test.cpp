// The game installed as a user or a package would have it: cmake --install into a temporary prefix,
// the installed programs run from there (the window finds its fonts under that prefix), and the .deb
// CPack makes, with its dependencies and the server's unit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image.hpp"
#include "tests/window/xvfb_display.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// A status of 0 means success. It is -1 when the shell did not exit by itself, for example when a
// signal killed it, so such a run can never pass for a success.
struct Ran {
    int status;
    std::string out;
};

// Runs a shell command line; its exit status and what it printed (stderr too).
Ran shell(const std::string& command) {
    // The redirection is added to the end of the text, so in a pipeline it covers only the last
    // command. After the >/dev/null of have() it silences stderr as well.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    // The pipe is read to its end before pclose, because a child that still had output to write
    // could block on a full pipe. fread returns 0 at the end, which stops the loop.
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    int status = pclose(p);
    // pclose returns a wait status, not an exit code, hence the macros that take it apart.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A file that cannot be opened gives an empty string, so the searches in the tests fail with a
// message instead of throwing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool have(const char* program) {
    return shell(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// The install is done once for the suite, and its tests share the static paths as well as the
// config and state folders under work. The process id in the folder name keeps parallel runs
// apart.
struct Installed : ::testing::Test {
    static inline fs::path prefix;
    static inline fs::path work;
    static void SetUpTestSuite() {
        work = fs::temp_directory_path() / ("tessaro-install-" + std::to_string(::getpid()));
        prefix = work / "prefix";
        // A folder left by an earlier process with the same id would mix old files into the
        // install; removing one that does not exist is no error.
        fs::remove_all(work);
        fs::create_directories(work);
        // cmake --install copies what is already built, so the build tree must be complete before
        // this runs. --prefix replaces the prefix set at configure time.
        Ran r = shell(std::string(TESSARO_CMAKE) + " --install " + TESSARO_BUILD_DIR + " --prefix " +
                      prefix.string());
        ASSERT_EQ(r.status, 0) << r.out;
    }
    static void TearDownTestSuite() { fs::remove_all(work); }
    // The installed game, with its own config and state folders.
    Ran tessaro(const std::string& args, const std::string& env = "") {
        // Assignments written before a program hold for that one command, so the player's real
        // settings are not used and the test's own environment stays unchanged.
        return shell(env + " XDG_CONFIG_HOME=" + (work / "config").string() + " XDG_STATE_HOME=" +
                     (work / "state").string() + " " + (prefix / "bin" / "tessaro").string() + " " + args);
    }
};

} // namespace

TEST_F(Installed, TheProgramsRunFromThePrefixAndTheInstalledGamePlaysHeadless) {
    Ran version = tessaro("--version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(version.out.rfind("tessaro ", 0), 0u) << version.out;
    Ran server = shell((prefix / "bin" / "tessaro-server").string() + " --version");
    EXPECT_EQ(server.out.rfind("tessaro-server ", 0), 0u) << server.out;
    Ran game = tessaro("--headless --frames 400 --start --data-dir " + (work / "data").string());
    EXPECT_EQ(game.status, 0) << game.out;
    EXPECT_NE(game.out.find("\"frames\":400"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("\"strt\":true"), std::string::npos) << game.out;
}

TEST_F(Installed, TheMenuEntryTheIconsAndTheServersUnit) {
    fs::path entry = prefix / "share" / "applications" / "tessaro.desktop";
    std::string text = slurp(entry);
    // The newline closing a line pins the whole value: "Exec=tessaro --x" would fail. Categories
    // has none, so more categories may follow Game.
    for (const char* line : {"Exec=tessaro\n", "Icon=tessaro\n", "Type=Application\n", "Categories=Game;"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    if (have("desktop-file-validate")) {
        Ran valid = shell("desktop-file-validate " + entry.string());
        EXPECT_EQ(valid.status, 0) << valid.out;
    }
    for (int size : {48, 64, 128, 256, 512}) {
        std::string s = std::to_string(size);
        std::string err;
        auto icon = readPng(
            (prefix / "share" / "icons" / "hicolor" / (s + "x" + s) / "apps" / "tessaro.png").string(), &err);
        // Fatal, because the checks below dereference the icon.
        ASSERT_TRUE(icon) << err;
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        // The red cube in the middle.
        size_t at =
            (static_cast<size_t>(size / 2) * static_cast<size_t>(size) + static_cast<size_t>(size / 2)) * 3;
        // Pixels are three bytes each, row after row. For size 48 the index is (24 * 48 + 24) * 3
        // = 3528: red is byte 3528 and green byte 3529.
        EXPECT_GT(icon->rgb[at], 150) << size;
        EXPECT_LT(icon->rgb[at + 1], 120) << size;
    }
    std::string unit = slurp(prefix / "lib" / "systemd" / "system" / "tessaro-server.service");
    // ExecStart must name the server under the temporary prefix, so a unit with a fixed /usr/bin
    // path fails here.
    for (std::string line :
         {"ExecStart=" + (prefix / "bin" / "tessaro-server").string() +
              " --db /var/lib/tessaro/scores.sqlite3\n",
          std::string("User=tessaro\n"), std::string("StateDirectory=tessaro\n"),
          std::string("Restart=on-failure\n"), std::string("WantedBy=multi-user.target\n")})
        EXPECT_NE(unit.find(line), std::string::npos) << line << unit;
}

TEST_F(Installed, TheWindowDrawsWithTheFontsOfThePrefix) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window: " << x.whyNot();
    // Software rendering and the dummy audio driver let this run on a machine with no graphics
    // card or sound device.
    Ran run = tessaro("--frames 30 --data-dir " + (work / "window-data").string(),
                      "DISPLAY=" + x.name() + " LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(run.status, 0) << run.out;
    std::string log = slurp(work / "state" / "tessaro" / "tessaro.log");
    // The full path is compared, so the same font found elsewhere on the system does not pass.
    EXPECT_NE(
        log.find("[info] fonts " + (prefix / "share" / "tessaro" / "fonts" / "DejaVuSans.ttf").string()),
        std::string::npos)
        << log.substr(0, 2000);
}

TEST(Package, TheDebCarriesTheProgramsTheirDependenciesAndTheServersUnit) {
    if (!have("dpkg-deb") || !have("dpkg-shlibdeps"))
        GTEST_SKIP() << "no dpkg-deb or dpkg-shlibdeps here (dpkg-dev)";
    fs::path out = fs::temp_directory_path() / ("tessaro-deb-" + std::to_string(::getpid()));
    fs::remove_all(out);
    // -B sends the package to a folder of the test's own, leaving the build tree's packages out of
    // the search below.
    Ran made = shell(std::string(TESSARO_CPACK) + " -G DEB --config " + TESSARO_BUILD_DIR +
                     "/CPackConfig.cmake -B " + out.string());
    ASSERT_EQ(made.status, 0) << made.out;
    fs::path deb;
    for (auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb")
            deb = e.path();
    ASSERT_FALSE(deb.empty()) << made.out;
    std::string depends = shell("dpkg-deb -f " + deb.string() + " Depends").out;
    // These are substring searches, so a name like libicu also matches a package with a version
    // number after it.
    for (const char* package : {"adduser", "libgl1", "libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsqlite3-0",
                                "libpng16-16", "libbullet", "libpq5", "libicu"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << ": " << depends;
    std::string recommends = shell("dpkg-deb -f " + deb.string() + " Recommends").out;
    for (const char* package : {"libgl1-mesa-dri", "xdg-utils", "libnotify-bin", "systemd"})
        EXPECT_NE(recommends.find(package), std::string::npos) << package << ": " << recommends;
    std::string files = shell("dpkg-deb -c " + deb.string()).out;
    // Each path ends its line of the listing, so the newline stops "./usr/bin/tessaro" from being
    // satisfied by tessaro-server.
    for (const char* file :
         {"./usr/bin/tessaro\n", "./usr/bin/tessaro-server\n", "./usr/share/applications/tessaro.desktop\n",
          "./usr/share/icons/hicolor/512x512/apps/tessaro.png\n",
          "./usr/share/tessaro/fonts/DejaVuSans.ttf\n", "./usr/lib/systemd/system/tessaro-server.service\n",
          "./usr/share/doc/tessaro/copyright\n"})
        EXPECT_NE(files.find(file), std::string::npos) << file;
    // tar writes the one file to its output, so nothing is unpacked on disk.
    std::string unit = shell("dpkg-deb --fsys-tarfile " + deb.string() +
                             " | tar -xO ./usr/lib/systemd/system/tessaro-server.service")
                           .out;
    EXPECT_NE(unit.find("ExecStart=/usr/bin/tessaro-server --db /var/lib/tessaro/scores.sqlite3\n"),
              std::string::npos)
        << unit;
    // Debian's machine-readable copyright file, readable by all, naming the game's own code and the
    // fonts' licence.
    const size_t listed = files.find("./usr/share/doc/tessaro/copyright\n");
    EXPECT_EQ(files.rfind("\n-rw-r--r-- root/root ", listed), files.rfind('\n', listed)) << files;
    std::string copyright =
        shell("dpkg-deb --fsys-tarfile " + deb.string() + " | tar -xO ./usr/share/doc/tessaro/copyright").out;
    EXPECT_EQ(
        copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u)
        << copyright;
    for (const char* part :
         {"\nFiles: *\nCopyright: 2026 The Tessaro developers\nLicense: proprietary\n All rights reserved.\n",
          "\nFiles: usr/share/tessaro/fonts/DejaVuSans.ttf usr/share/tessaro/fonts/DejaVuSans-Bold.ttf\n",
          "\nLicense: bitstream-vera\n Permission is hereby granted", "\n Vera\" names.\n"})
        EXPECT_NE(copyright.find(part), std::string::npos) << part << copyright;
    // The account's home is the same folder that holds the database in the unit's ExecStart.
    std::string postinst = shell("dpkg-deb -I " + deb.string() + " postinst").out;
    EXPECT_NE(postinst.find("adduser --system --group --home /var/lib/tessaro"), std::string::npos)
        << postinst;
    // A failed EXPECT does not leave the test, so the folder is removed after one too.
    fs::remove_all(out);
}
