// The data folder's pictures on disk: written whole next to the old file and renamed over it, so a
// failed write leaves the old picture as it was, and only plain names are taken.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png/disk_data_directory.hpp"

using namespace tessaro;

namespace {

Image24 flat(int w, int h, uint8_t v) {
    return {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, v)};
}

struct Folder : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tessaro-data-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    DiskDataDirectory files{dir};
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    size_t entries() {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
            ++n;
        return n;
    }
};

TEST_F(Folder, APictureReplacesTheOldOneWholeAndLeavesNoTemporaryFile) {
    std::string err;
    ASSERT_TRUE(files.writePicture("screenshot.png", flat(40, 20, 10), &err)) << err;
    ASSERT_TRUE(files.writePicture("screenshot.png", flat(30, 15, 200), &err)) << err;
    auto back = files.readPicture("screenshot.png", &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->w, 30);
    EXPECT_EQ(back->rgb[0], 200);
    EXPECT_EQ(entries(), 1u); // the temporary file was renamed, not left behind
    EXPECT_EQ(files.path() + "/screenshot.png", (dir / "screenshot.png").string());
}

TEST_F(Folder, AWriteThatFailsKeepsTheOldPicture) {
    std::string err;
    ASSERT_TRUE(files.writePicture("screenshot.png", flat(40, 20, 10), &err)) << err;
    EXPECT_FALSE(files.writePicture("screenshot.png", Image24{}, &err)); // nothing to encode
    // The temporary file cannot be made at all (a folder is in its way).
    std::filesystem::create_directories(dir / ".screenshot.png.part");
    EXPECT_FALSE(files.writePicture("screenshot.png", flat(8, 8, 99), &err));
    auto back = files.readPicture("screenshot.png", &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->rgb[0], 10);
}

TEST_F(Folder, OnlyPlainNamesAreTaken) {
    std::string err;
    for (const char* bad : {"../screenshot.png", "a/b.png", ".hidden.png", ""}) {
        EXPECT_FALSE(files.writePicture(bad, flat(4, 4, 1), &err)) << bad;
        EXPECT_FALSE(files.readPicture(bad, &err)) << bad;
        EXPECT_FALSE(files.exists(bad)) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "screenshot.png"));
}

} // namespace
