// wexal-convert as a script sees it: arguments in, exit status, standard
// output and standard error out.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string kGood = ":0200000001020C\r\n:00000001FF\r\n";
const std::string kBadAtLine2 = ":0200000001020C\r\nnot a record\r\n";
const std::string kEnd = ":00000001FF\r\n";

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
  EXPECT_EQ(run.err, "wexal-convert: missing.hex was not found.\n");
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

TEST(CommandLine, UsageErrorsExit64WithAPointerToTheHelp) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kGood);
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a.hex"}, {"-m", "3", "a.hex"}, {"-m"}, {"-m", "1"}, {"--frobnicate", "-m", "1", "a.hex"},
      {"-m", "1", "-", "a.hex"},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("Try 'wexal-convert --help' for more information.\n"), std::string::npos)
        << testing::PrintToString(args);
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

TEST(CommandLine, FixChecksumsNeedsMethod2) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), ":0400100001020304E2\r\n");
  const CliRun run = RunCli(dir, {"-m", "1", "--fix-checksums", "a.hex"});
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "wexal-convert: --fix-checksums needs --method 2");
  EXPECT_FALSE(Exists(dir.File("a_converted.txt")));
  EXPECT_EQ(RunCli(dir, {"--fix-checksums", "--method", "2", "a.hex"}).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("a_converted2.txt")), ":0400080002010403EA\r\n");
}

TEST(CommandLine, StrictNamesFileLineAndColumnAndTheBatchGoesOn) {
  TempDir dir;
  WriteBytes(dir.File("bad.hex"), ":0400100001020304E2\r\n:0400100001020304E3\r\n" + kEnd);
  WriteBytes(dir.File("good.hex"), ":0400100001020304E2\r\n" + kEnd);
  const CliRun run = RunCli(dir, {"--strict", "-m", "1", "bad.hex", "good.hex"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bad.hex:2:18: checksum mismatch (expected E2)\n");
  EXPECT_EQ(ReadBytes(dir.File("bad_converted.txt")), "@0008 0201 0403\r\n");
  EXPECT_EQ(ReadBytes(dir.File("good_converted.txt")), "@0008 0201 0403\r\n");
}

TEST(CommandLine, OptionsWorkOnStandardStreams) {
  TempDir dir;
  const CliRun strict = RunCli(dir, {"-m", "2", "--strict", "-"}, ":0400100001020304E2\r\n\r\n");
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, "standard input:2:1: empty line\n");
  const CliRun extended = RunCli(dir, {"-m", "1", "--extended", "-"}, ":020000040002F8\r\n:0400100001020304E2\r\n");
  EXPECT_EQ(extended.status, 0);
  EXPECT_EQ(extended.out, "@10008 0201 0403\r\n");
}

TEST(CommandLine, WithoutStrictABadLineIsTheFormatFailure) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), ":0400100001020304E2\r\n\r\n");
  const CliRun run = RunCli(dir, {"-m", "2", "--extended", "a.hex"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "a.hex:2: 请选择正确格式的文件\n");
}

TEST(CommandLine, HelpShowsEachOptionWithAnExample) {
  TempDir dir;
  const CliRun run = RunCli(dir, {"--help"});
  ASSERT_EQ(run.status, 0);
  const std::string& help = run.out;
  for (const std::string option : {"--extended", "--strict", "--fix-checksums"}) {
    EXPECT_NE(help.find("\n  " + option + " "), std::string::npos) << option;
    bool example = false;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      example = example || (line.find("wexal-convert -m ") != std::string::npos &&
                            line.find(" " + option + " ") != std::string::npos);
    }
    EXPECT_TRUE(example) << "no example of " << option;
  }
}


TEST(CommandLine, WarningsArePrintedAndTheExitStatusStaysZero) {
  TempDir dir;
  WriteBytes(dir.File("odd.hex"), ":030010000102ab3D\r\n" + kEnd);
  const CliRun run = RunCli(dir, {"-m", "1", "--extended", "odd.hex"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "odd.hex:1:2: warning: odd byte count 03: the last byte is written as the word 00ab\n");
  EXPECT_EQ(ReadBytes(dir.File("odd_converted.txt")), "@0008 0201 00ab\r\n");
}

}  // namespace
