// The bulletins as a caller sees them: the ANSI files rendered by an independent renderer
// (ansilove) and the Avatar files shown by the kit's shadow screen hold the same text in the
// same cells as the plain files.

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/bulletins/bulletin_test_support.h"
#include "door/bulletins/bulletins.h"
#include "doorkit/shadow_screen.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using testkit::ScratchDir;

namespace {

constexpr int kCellWidth = 8;  // ansilove's default 80x25 font
constexpr int kCellHeight = 16;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t Pixel(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

bool RenderAnsi(const std::string& file, const std::string& png) {
  const pid_t child = fork();
  if (child == 0) {
    execl(ANSILOVE_PROGRAM, "ansilove", "-q", "-t", "ans", "-o", png.c_str(), file.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    return image;
  png.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    image.rgb.clear();
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

// The glyph in a cell as the pixels that differ from the cell's background (its top-left
// pixel, blank in every glyph the bulletins use), so colours do not count.
std::vector<bool> GlyphAt(const Image& image, int row, int column) {
  std::vector<bool> glyph;
  const int x0 = column * kCellWidth, y0 = row * kCellHeight;
  const std::uint32_t background = image.Pixel(x0, y0);
  for (int y = y0; y < y0 + kCellHeight; ++y) {
    for (int x = x0; x < x0 + kCellWidth; ++x)
      glyph.push_back(image.Pixel(x, y) != background);
  }
  return glyph;
}

ShadowScreen Shown(const std::string& bytes, bool avatar) {
  ShadowScreen screen;
  screen.SetAvatar(avatar);
  screen.Feed(bytes);
  return screen;
}

// Users at the edges of the layout: a 40-character name with a five-digit count, odd and even
// name lengths in the centred list, a user without a name.
RankingList EdgeRanking() {
  return RankingList({{std::string(40, 'W'), 65535},
                      {"Ann", 5},
                      {"Bob", 2},
                      {"Cyril", 0},
                      {"", 0},
                      {"Dee", 0},
                      {std::string(39, 'n'), 0}});
}

struct Pair {
  const char* plain;
  const char* ansi;
  const char* avatar;
};
const Pair kBulletins[] = {{"Writers.Asc", "Writers.Ans", "Writers.Avt"},
                           {"!Writers.Asc", "!Writers.Ans", "!Writers.Avt"}};

class BulletinsRendered : public testing::Test {
 protected:
  void SetUp() override {
    Settings settings = SettingsIn(m_Dir.Path());
    RankingList ranking = EdgeRanking();
    GenerateBulletins(settings, ranking, nullptr, nullptr);
  }
  std::string Path(const char* name) const { return m_Dir.File(name); }

  ScratchDir m_Dir;
};

}  // namespace

TEST_F(BulletinsRendered, AnsiShowsThePlainTextInTheSameCells) {
  for (const Pair& p : kBulletins) {
    SCOPED_TRACE(p.ansi);
    ASSERT_TRUE(RenderAnsi(Path(p.plain), Path(p.plain) + ".png"));
    ASSERT_TRUE(RenderAnsi(Path(p.ansi), Path(p.ansi) + ".png"));
    const Image plain = ReadPng(Path(p.plain) + ".png");
    const Image ansi = ReadPng(Path(p.ansi) + ".png");
    ASSERT_GT(plain.height, 0);
    ASSERT_EQ(ansi.width, plain.width);
    ASSERT_EQ(ansi.height, plain.height);
    int glyphs = 0;
    for (int row = 0; row < plain.height / kCellHeight; ++row) {
      for (int column = 0; column < plain.width / kCellWidth; ++column) {
        const std::vector<bool> expected = GlyphAt(plain, row, column);
        ASSERT_EQ(GlyphAt(ansi, row, column), expected)
            << "row " << row + 1 << ", column " << column + 1;
        glyphs += std::count(expected.begin(), expected.end(), true) > 0;
      }
    }
    EXPECT_GT(glyphs, 200);
  }
}

TEST_F(BulletinsRendered, AvatarShowsThePlainTextInTheSameCellsAndTheAnsiColours) {
  for (const Pair& p : kBulletins) {
    SCOPED_TRACE(p.avatar);
    const ShadowScreen plain = Shown(ReadFileText(Path(p.plain)), false);
    const ShadowScreen ansi = Shown(ReadFileText(Path(p.ansi)), false);
    const ShadowScreen avatar = Shown(ReadFileText(Path(p.avatar)), true);
    for (int row = 1; row <= ShadowScreen::kRows; ++row) {
      ASSERT_EQ(avatar.Row(row), plain.Row(row)) << "row " << row << "\n" << avatar.Dump();
      ASSERT_EQ(ansi.Row(row), plain.Row(row)) << "row " << row << "\n" << ansi.Dump();
      for (int column = 1; column <= ShadowScreen::kColumns; ++column) {
        if (avatar.At(row, column).character == ' ')
          continue;  // ANSI moves over blanks, Avatar writes them
        ASSERT_EQ(avatar.At(row, column).attribute, ansi.At(row, column).attribute)
            << "row " << row << ", column " << column;
      }
    }
    EXPECT_FALSE(plain.Row(8).empty());
  }
}
