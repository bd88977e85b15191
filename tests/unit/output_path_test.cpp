#include <gtest/gtest.h>

#include <string>

#include "convert/Convert.h"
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

}  // namespace
