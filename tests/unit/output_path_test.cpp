#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/words/Convert.h"
#include "convert/image/ConvertImage.h"
#include "convert/OutputPath.h"

namespace {

TEST(OutputPath, DropsTheLastFourCharactersWhateverTheyAre) {
  const struct {
    std::u16string input, method1, method2;
  } cases[] = {
      {u"C:\\a\\prog.hex", u"C:\\a\\prog_converted.txt", u"C:\\a\\prog_converted2.txt"},
      {u"C:\\a\\prog.ihex", u"C:\\a\\prog._converted.txt", u"C:\\a\\prog._converted2.txt"},
      {u"C:\\a\\prog.txt", u"C:\\a\\prog_converted.txt", u"C:\\a\\prog_converted2.txt"},
      {u"abc", u"_converted.txt", u"_converted2.txt"},
      {u"", u"_converted.txt", u"_converted2.txt"},
      {u"D:\\数据\\程序.hex", u"D:\\数据\\程序_converted.txt", u"D:\\数据\\程序_converted2.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputPathFor(Method::wordImage, c.input), c.method1);
    EXPECT_EQ(OutputPathFor(Method::wordRecords, c.input), c.method2);
  }
}

TEST(OutputPath, AnImageTakesTheFormatsExtensionInPlaceOfTheInputs) {
  const struct {
    std::u16string input, vmem, lattice;
  } cases[] = {
      {u"fw.hex", u"fw.vmem", u"fw.mem"},
      {u"C:\\a\\fw.ihex", u"C:\\a\\fw.vmem", u"C:\\a\\fw.mem"},
      {u"dir/fw.v1.hex", u"dir/fw.v1.vmem", u"dir/fw.v1.mem"},
      {u"fw", u"fw.vmem", u"fw.mem"},
      {u"a.d/fw", u"a.d/fw.vmem", u"a.d/fw.mem"},
      {u"C:\\a.d\\fw", u"C:\\a.d\\fw.vmem", u"C:\\a.d\\fw.mem"},
      {u".hex", u".hex.vmem", u".hex.mem"},
      {u"dir/.hex", u"dir/.hex.vmem", u"dir/.hex.mem"},
      {u"fw.", u"fw.vmem", u"fw.mem"},
      {u"D:\\数据\\程序.hex", u"D:\\数据\\程序.vmem", u"D:\\数据\\程序.mem"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageOutputPathFor(ImageFormat::vmem, c.input), c.vmem);
    EXPECT_EQ(ImageOutputPathFor(ImageFormat::lattice, c.input), c.lattice);
  }
}

TEST(OutputPath, ALaneTakesItsNumberBeforeTheExtension) {
  const struct {
    std::u16string path;
    unsigned lane;
    std::u16string expected;
  } cases[] = {
      {u"rom.bin", 0, u"rom_0.bin"},       {u"rom.bin", 1, u"rom_1.bin"},
      {u"dir/rom.v1.mem", 12, u"dir/rom.v1_12.mem"}, {u"a.d/rom", 3, u"a.d/rom_3"},
      {u"C:\\a.d\\rom", 0, u"C:\\a.d\\rom_0"}, {u".bin", 0, u".bin_0"},
      {u"D:\\数据\\程序.hex", 255, u"D:\\数据\\程序_255.hex"},
      // No extension, a dot only in a folder's name, a leading dot after a
      // folder, a trailing dot, dots in a row, a name that is a dot.
      {u"rom", 7, u"rom_7"},                 {u"a.d/b.e/rom", 10, u"a.d/b.e/rom_10"},
      {u"dir/.bin", 1, u"dir/.bin_1"},       {u"C:\\a\\.bin", 2, u"C:\\a\\.bin_2"},
      {u"rom.", 0, u"rom_0."},               {u"a.d/rom.", 4, u"a.d/rom_4."},
      {u"rom..bin", 5, u"rom._5.bin"},       {u"dir/..bin", 6, u"dir/._6.bin"},
      {u"dir/.", 0, u"dir/._0"},             {u".", 9, u"._9"},
      // Both separators, either last, as a Windows path may hold them.
      {u"C:\\a.d/rom", 1, u"C:\\a.d/rom_1"}, {u"C:/a.d\\rom", 1, u"C:/a.d\\rom_1"},
      {u"C:\\a/b.c\\rom.bin", 3, u"C:\\a/b.c\\rom_3.bin"}, {u"a\\b.c/.bin", 0, u"a\\b.c/.bin_0"},
      // A name that ends in a separator, and none at all.
      {u"dir/", 0, u"dir/_0"},               {u"", 11, u"_11"},
      {u"rom.bin", 4294967295U, u"rom_4294967295.bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithLaneNumber(c.path, c.lane), c.expected);
    if (c.lane < 300) {
      EXPECT_EQ(WithLaneNumbers(c.path, c.lane + 1).back(), c.expected);
    }
  }
}

// The names of many lanes at once, on paths of the characters that matter
// (dots, both separators, others), each the name of its lane alone, and
// that the place of the number is where a model finds it: before the name's
// last dot when that dot is not its first character.
TEST(OutputPath, EveryLanesNameIsTheOneItsNumberGives) {
  const std::u16string alphabet = u"a.//\\数";
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    CString path;
    for (auto size = random() % 12; size > 0; --size) path += alphabet[random() % alphabet.size()];
    const size_t nameAt = path.find_last_of(u"/\\") + 1;
    const size_t dot = path.rfind(u'.');
    const size_t at = dot != CString::npos && dot > nameAt ? dot : path.size();
    const unsigned lanes = round % 2 == 0 ? 3 : 256;
    const std::vector<CString> names = WithLaneNumbers(path, lanes);
    ASSERT_EQ(names.size(), lanes);
    for (unsigned lane = 0; lane < lanes; ++lane) {
      const std::string number = std::to_string(lane);
      const CString expected = path.substr(0, at) + u"_" + CString(number.begin(), number.end()) + path.substr(at);
      ASSERT_EQ(names[lane], expected) << std::string(path.begin(), path.end());
      ASSERT_EQ(WithLaneNumber(path, lane), expected);
    }
  }
  EXPECT_TRUE(WithLaneNumbers(u"rom.bin", 0).empty());
}

}  // namespace
