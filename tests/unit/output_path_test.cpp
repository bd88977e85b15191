#include <gtest/gtest.h>

#include <string>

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
  };
  for (const auto& c : cases) EXPECT_EQ(WithLaneNumber(c.path, c.lane), c.expected);
}

}  // namespace
