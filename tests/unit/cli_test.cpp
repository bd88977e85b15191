// wexal-convert as a script sees it: arguments in, exit status, standard
// output and standard error out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "TestFiles.h"

namespace {

const std::string kGood = ":0200000001020C\r\n:00000001FF\r\n";
const std::string kBadAtLine2 = ":0200000001020C\r\nnot a record\r\n";

TEST(CommandLine, ConvertsEachFileBesideItSilently) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kGood);
  WriteBytes(dir.File("b.ihex"), kGood);
  const CliRun run = RunCli(dir, {"--method", "1", "a.hex", "b.ihex"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir.File("a_converted.txt")), "@0000 0201\r\n");
  EXPECT_EQ(ReadBytes(dir.File("b._converted.txt")), "@0000 0201\r\n");

  EXPECT_EQ(RunCli(dir, {"-m", "2", "a.hex"}).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("a_converted2.txt")), ":0200000002010C\r\n:00000001FF\r\n");
  EXPECT_EQ(RunCli(dir, {"-m1", "--", "a.hex"}).status, 0);
  EXPECT_EQ(RunCli(dir, {"--method=2", "a.hex"}).status, 0);
}

TEST(CommandLine, AFormatFailureNamesFileAndLineAndTheBatchGoesOn) {
  TempDir dir;
  WriteBytes(dir.File("bad.hex"), kBadAtLine2);
  WriteBytes(dir.File("good.hex"), kGood);
  const CliRun run = RunCli(dir, {"-m", "1", "bad.hex", "good.hex"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bad.hex:2: 请选择正确格式的文件\n");
  EXPECT_EQ(ReadBytes(dir.File("bad_converted.txt")), "@0000 0201\r\n");
  EXPECT_EQ(ReadBytes(dir.File("good_converted.txt")), "@0000 0201\r\n");
}

TEST(CommandLine, AFileErrorEndsTheBatch) {
  TempDir dir;
  WriteBytes(dir.File("good.hex"), kGood);
  const CliRun run = RunCli(dir, {"-m", "1", "missing.hex", "good.hex"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "missing.hex was not found.\n");
  EXPECT_FALSE(Exists(dir.File("missing_converted.txt")));
  EXPECT_FALSE(Exists(dir.File("good_converted.txt")));
}

TEST(CommandLine, DashConvertsStandardInputToStandardOutput) {
  TempDir dir;
  const CliRun good = RunCli(dir, {"-m", "2", "-"}, kGood);
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, ":0200000002010C\r\n:00000001FF\r\n");
  const CliRun bad = RunCli(dir, {"-m", "1", "-"}, kBadAtLine2);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "@0000 0201\r\n");
  EXPECT_EQ(bad.err, "standard input:2: 请选择正确格式的文件\n");
}

TEST(CommandLine, UsageErrorsExit64WithTheUsage) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kGood);
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a.hex"}, {"-m", "3", "a.hex"}, {"-m"}, {"-m", "1"}, {"--frobnicate", "-m", "1", "a.hex"},
      {"-m", "1", "-", "a.hex"},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("Usage: wexal-convert"), std::string::npos) << testing::PrintToString(args);
  }
  EXPECT_FALSE(Exists(dir.File("a_converted.txt")));
}

TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  const CliRun help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: wexal-convert", 0), 0u);
  const CliRun version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "wexal-convert 1.0.0.1\n");
}

}  // namespace
