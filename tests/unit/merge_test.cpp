// Several inputs into one memory image: Intel HEX, S-records and binary
// files read in command-line order, bytes set twice settled (the same value
// is fine, another a conflict naming both places, or with the later rule
// the later put wins), nothing written after a problem.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ProblemLines.h"
#include "convert/image/ConvertImage.h"
#include "tests/support/TestFiles.h"

namespace {

// One input file of a case: its name, its bytes, and for a binary input its address.
struct InputFile {
  std::string name;
  std::string bytes;
  std::optional<std::uint64_t> binaryAt = std::nullopt;
};

struct Merged {
  bool converted = false;
  std::optional<std::string> output;
  std::vector<std::string> problems;  // as the command line prints them, file names without their folder
};

Merged Merge(const std::vector<InputFile>& files, OverlapRule rule = OverlapRule::refuse, unsigned width = 8) {
  TempDir dir;
  std::vector<ImageInput> inputs;
  for (const InputFile& file : files) {
    WriteBytes(dir.File(file.name), file.bytes);
    inputs.push_back({dir.File(file.name), file.binaryAt});
  }
  ImageOptions options = ImageOf(ImageFormat::vmem, width);
  options.overlap = rule;
  options.layout.depth = 256;
  struct Recorder final : ProblemSink {
    std::vector<InputName> names;
    std::string folder;
    std::vector<std::string> lines;
    void Report(const Problem& problem) override {
      std::string line = Utf8FromUtf16(CommandLineProblem(names, problem));
      for (size_t at; (at = line.find(folder)) != std::string::npos;) line.erase(at, folder.size());
      lines.push_back(line);
    }
  } recorder;
  recorder.names = InputNamesOf(inputs);
  recorder.folder = dir.Path().string() + "/";
  const CString output = dir.File("out.vmem");
  Merged merged;
  merged.converted = ConvertInputsToImage(options, inputs, output, recorder).Converted();
  if (Exists(output)) merged.output = ReadBytes(output);
  merged.problems = recorder.lines;
  return merged;
}

const std::string kS9 = "S9030000FC\r\n";

struct MergeCase {
  const char* what;
  std::vector<InputFile> inputs;
  OverlapRule rule;
  std::string output;                 // "" with a problem: then no output
  std::vector<std::string> problems;  // every line reported
};

TEST(Merge, InputsGoIntoOneImageAndBytesSetTwiceAreSettled) {
  const std::string fourBytes = HexRecord(0x0000, {1, 2, 3, 4});  // 0x00 to 0x03
  const std::string a = fourBytes + kEndOfFile;
  const MergeCase cases[] = {
      {"a bootloader and an application apart", {{"boot.hex", a}, {"app.hex", HexRecord(0x10, {9}) + kEndOfFile}},
       OverlapRule::refuse, "@0000 01 02 03 04\r\n@0010 09\r\n", {}},
      {"the same value twice is fine", {{"a.hex", a}, {"b.hex", HexRecord(0x0002, {3, 4, 5}) + kEndOfFile}},
       OverlapRule::refuse, "@0000 01 02 03 04 05\r\n", {}},
      {"another value names both places", {{"a.hex", a}, {"b.hex", HexRecord(0x10, {9}) + HexRecord(0x0002, {3, 7}) + kEndOfFile}},
       OverlapRule::refuse, "", {"b.hex:2:12: byte 0x00000003 already set to 04 by a.hex:1"}},
      {"the later input wins", {{"a.hex", a}, {"b.hex", HexRecord(0x0002, {7, 8, 9}) + kEndOfFile}},
       OverlapRule::later, "@0000 01 02 07 08 09\r\n", {}},
      {"the later record wins within one file", {{"a.hex", fourBytes + HexRecord(0x0001, {0xEE}) + kEndOfFile}},
       OverlapRule::later, "@0000 01 EE 03 04\r\n", {}},
      {"within one file it is named by line", {{"a.hex", HexRecord(0x0001, {0xEE}) + a}},
       OverlapRule::refuse, "", {"a.hex:2:12: byte 0x00000001 already set to EE by line 1"}},
      {"a binary at an address", {{"a.hex", a}, {"blob.bin", "XYZ", 0x20}}, OverlapRule::refuse,
       "@0000 01 02 03 04\r\n@0020 58 59 5A\r\n", {}},
      {"a binary byte is named by its offset", {{"a.hex", a}, {"blob.bin", "\x03Z", 0x02}}, OverlapRule::refuse, "",
       {"blob.bin:+0x1: byte 0x00000003 already set to 04 by a.hex:1"}},
      {"and as the earlier place", {{"blob.bin", "XYZ", 0x01}, {"a.hex", a}}, OverlapRule::refuse, "",
       {"a.hex:1:12: byte 0x00000001 already set to 58 by blob.bin:+0x0"}},
      {"a patch over a binary base", {{"base.bin", std::string(6, '\xFF'), 0}, {"patch.hex", HexRecord(2, {0}) + kEndOfFile}},
       OverlapRule::later, "@0000 FF FF 00 FF FF FF\r\n", {}},
      {"S-records and Intel HEX together", {{"a.hex", a}, {"b.srec", SRecord('1', 0x0004, {5, 6}) + kS9}},
       OverlapRule::refuse, "@0000 01 02 03 04 05 06\r\n", {}},
      {"the earliest conflict in input order, not in address order",
       {{"a.hex", fourBytes + HexRecord(0x0010, {1}) + kEndOfFile},
        {"b.hex", HexRecord(0x0010, {2}) + HexRecord(0x0000, {9}) + kEndOfFile}},
       OverlapRule::refuse, "", {"b.hex:1:10: byte 0x00000010 already set to 01 by a.hex:2"}},
      {"a conflict comes before the problem of a later line",
       {{"a.hex", a}, {"b.hex", HexRecord(0x0000, {9}) + ":0100000000FE\r\n" + kEndOfFile}}, OverlapRule::refuse, "",
       {"b.hex:1:10: byte 0x00000000 already set to 01 by a.hex:1"}},
      {"and before the warning at its end", {{"a.hex", a}, {"b.hex", HexRecord(0x0000, {9})}}, OverlapRule::refuse,
       "", {"b.hex:1:10: byte 0x00000000 already set to 01 by a.hex:1"}},
      {"a problem in one input stops them all",
       {{"a.hex", ":0100000000FE\r\n"}, {"b.hex", a}}, OverlapRule::refuse, "",
       {"a.hex:1:12: checksum mismatch (expected FF)"}},
      {"an empty binary input", {{"a.hex", a}, {"blob.bin", "", 0}}, OverlapRule::refuse, "",
       {"blob.bin: the file is empty"}},
      {"an input without any record", {{"a.hex", a}, {"b.hex", "\r\n"}}, OverlapRule::refuse, "",
       {"b.hex: no record in the file"}},
      {"an input of neither format", {{"a.hex", a}, {"b.txt", "hello\r\n"}}, OverlapRule::refuse, "",
       {"b.txt:1:1: neither Intel HEX (':') nor Motorola S-records ('S'): the two formats read"}},
      {"a binary byte beyond the depth names its offset", {{"big.bin", std::string(300, 'x'), 0}},
       OverlapRule::refuse, "", {"big.bin:+0x100: byte 0x00000100 is beyond the depth of 256 words"}},
      {"warnings of every input", {{"a.hex", HexRecord(0, {1})}, {"b.hex", HexRecord(1, {2})}}, OverlapRule::refuse,
       "@0000 01 02\r\n", {"a.hex:2: warning: no end-of-file record", "b.hex:2: warning: no end-of-file record"}},
  };
  for (const MergeCase& c : cases) {
    const Merged merged = Merge(c.inputs, c.rule);
    EXPECT_EQ(merged.problems, c.problems) << c.what;
    EXPECT_EQ(merged.converted, c.output != "") << c.what;
    EXPECT_EQ(merged.output.value_or(""), c.output) << c.what;
  }
}

}  // namespace
