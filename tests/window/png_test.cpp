// The PNG back end: what is written reads back pixel for pixel; bad files and bad pictures are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/image.hpp"

using namespace tessaro;

namespace {
// The process id in the directory name keeps test processes that run side by side apart. Creating
// a directory that already exists is no error, so tests can call this repeatedly.
std::filesystem::path tempFile(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}
} // namespace

TEST(Png, RoundTripKeepsEveryPixelAndTheRowOrder) {
    Image24 img;
    img.w = 37; // odd width: rows are not 4-byte aligned
    img.h = 5;
    img.rgb.resize(static_cast<size_t>(img.w * img.h * 3));
    // A row is 37 * 3 = 111 bytes, so i / 111 is the row number. Byte 0 is 0 and byte 111, right
    // below it, is (777 + 1) & 0xFF = 10, so swapped or shifted rows cannot compare equal.
    for (size_t i = 0; i < img.rgb.size(); ++i)
        img.rgb[i] = static_cast<uint8_t>((i * 7 + i / 111) & 0xFF);
    img.rgb[0] = 255; // top-left red marks the first row
    img.rgb[1] = 0;
    img.rgb[2] = 0;
    std::string err;
    auto path = tempFile("round.png").string();
    ASSERT_TRUE(writePng(path, img, &err)) << err;
    auto back = readPng(path, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->w, img.w);
    EXPECT_EQ(back->h, img.h);
    EXPECT_EQ(back->rgb, img.rgb);
}

TEST(Png, RefusesBadPicturesAndFiles) {
    std::string err;
    // A 4 x 4 picture needs 48 bytes of RGB; this one holds 10.
    Image24 wrong{4, 4, std::vector<uint8_t>(10)};
    EXPECT_FALSE(writePng(tempFile("wrong.png").string(), wrong, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", Image24{1, 1, {1, 2, 3}}, &err));

    // Cleared so that a message left by the failed writes cannot pass for the reader's own.
    err.clear();
    EXPECT_FALSE(readPng(tempFile("missing.png").string(), &err));
    EXPECT_FALSE(err.empty());
    auto junk = tempFile("junk.png");
    // The signature is a real PNG's, so looking at the first eight bytes is not enough to refuse
    // the file. The unnamed stream closes at the end of the statement, which puts the bytes on
    // disk before the read.
    std::ofstream(junk) << "\x89PNG\r\n\x1a\n this is not a picture";
    err.clear();
    EXPECT_FALSE(readPng(junk.string(), &err));
    EXPECT_FALSE(err.empty());

    // A truncated real file: the header promises rows that never come.
    Image24 small{8, 8, std::vector<uint8_t>(8 * 8 * 3, 200)};
    auto good = tempFile("good.png");
    ASSERT_TRUE(writePng(good.string(), small, &err));
    auto size = std::filesystem::file_size(good);
    std::filesystem::resize_file(good, size / 2);
    EXPECT_FALSE(readPng(good.string(), &err));
}

TEST(Png, BytesInMemoryReadLikeTheFileWithinTheirLimit) {
    Image24 img{3, 2, {}};
    for (int i = 0; i < 18; ++i)
        img.rgb.push_back(static_cast<uint8_t>(i * 13));
    std::string err;
    auto path = tempFile("bytes.png");
    ASSERT_TRUE(writePng(path.string(), img, &err)) << err;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; {} is the
    // end-of-stream iterator.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto back = readPngBytes(bytes, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->rgb, img.rgb);
    err.clear();
    EXPECT_FALSE(readPngBytes(bytes, &err, 5)); // 6 pixels over a limit of 5
    // The wording tells a refusal by the limit from one for damaged data, which the halved bytes
    // below provoke.
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    bytes.resize(bytes.size() / 2);
    err.clear();
    EXPECT_FALSE(readPngBytes(bytes, &err));
    EXPECT_FALSE(err.empty());
}
