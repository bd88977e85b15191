// An image written while it is read, a window of bytes at a time: the same
// output, problems and files left as when the image is held whole and
// written after the reading, whatever the order of its records, its
// problems, or where they fall among the windows.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

// 16-byte records from address on, count of them, step bytes apart (a
// step of -16 descends), their data telling their number.
std::string Records(std::uint32_t address, int count, int step = 16, int bytes = 16) {
  std::string text;
  for (int r = 0; r < count; ++r) {
    std::vector<std::uint8_t> data(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i) data[static_cast<size_t>(i)] = static_cast<std::uint8_t>(r * 7 + i);
    const std::uint32_t at = address + static_cast<std::uint32_t>(r * step);
    text += HexRecord(static_cast<std::uint16_t>(at), data);
  }
  return text;
}

ImageOptions With(ImageOptions options, std::optional<std::uint64_t> depth, std::uint64_t offset = 0) {
  options.layout.depth = depth;
  options.layout.offset = offset;
  return options;
}

struct DrainCase {
  const char* what;
  std::string input;
};

// Small windows, so that small inputs drain many times; 1000 is no
// multiple of a record.
constexpr size_t kWindows[] = {ByteArena::kMinWindow, 1000};
const std::string kOldOutput = "older output\n";

TEST(DrainedImage, WritesWhatTheHeldImageWrites) {
  const DrainCase cases[] = {
      {"ascending", Records(0, 400) + kEndOfFile},
      {"ascending with gaps and a segment", Records(0x100, 100, 48) + LinearBase(2) + Records(0x10, 100) + kEndOfFile},
      {"records of 15 bytes: words across the windows", Records(0, 300, 15, 15) + kEndOfFile},
      {"the addresses' digits grow after the first window", Records(0xF000, 0x1000 / 16 + 40) + kEndOfFile},
      {"the S-records' kind grows after the first window", Records(0xFF00, 40) + LinearBase(1) + Records(0, 40) +
                                                              kEndOfFile},
      {"descending after many windows", Records(0, 200) + Records(0x1000, 20, -16) + kEndOfFile},
      {"out of order above the windows", Records(0, 200) + Records(0x2000, 20, -16) + kEndOfFile},
      {"the same bytes again over drained ones", Records(0, 200) + Records(0x40, 3) + kEndOfFile},
      {"other bytes over drained ones", Records(0, 200) + Records(0x40, 3, 16, 15) + kEndOfFile},
      {"a bad checksum after many windows", Records(0, 300) + ":10500000FF\r\n" + kEndOfFile},
      {"bytes past the depth after many windows", Records(0, 300) + LinearBase(0x100) + Records(0, 1) + kEndOfFile},
      {"no end-of-file record", Records(0, 300)},
  };
  const ImageOptions formats[] = {
      ImageOf(ImageFormat::vmem), ImageOf(ImageFormat::vmem, 8), ImageOf(ImageFormat::vmem, 32),
      ImageOf(ImageFormat::bin), With(ImageOf(ImageFormat::bin), 0x10000, 0x20),
      With(ImageOf(ImageFormat::vmem), std::nullopt, 0x30), ImageOf(ImageFormat::ihex),
      With(ImageOf(ImageFormat::ihex), std::nullopt, 0x10), ImageOf(ImageFormat::srec)};
  for (const DrainCase& c : cases) {
    for (const ImageOptions& options : formats) {
      const Imaged held = ConvertToImageBytes(options, c.input, kOldOutput);
      for (const size_t window : kWindows) {
        const Imaged drained = ConvertToImageBytes(options, c.input, kOldOutput, window);
        const std::string where = std::string(c.what) + ", " + std::to_string(options.layout.wordBytes * 8) +
                                  "-bit words, format " + std::to_string(static_cast<int>(options.format)) +
                                  ", window " + std::to_string(window);
        EXPECT_EQ(drained.output, held.output) << where;
        EXPECT_EQ(drained.problems, held.problems) << where;
        EXPECT_EQ(drained.converted, held.converted) << where;
        EXPECT_EQ(drained.leftBehind, std::vector<std::string>{}) << where;
      }
    }
  }
}

// Every file in a folder after a conversion, by name, and its problems.
struct Folder {
  std::map<std::string, std::string> files;
  std::vector<std::string> problems;
  bool converted = false;
};

Folder ConvertInFolder(const ImageOptions& options, const std::string& input, size_t window) {
  TempDir dir;
  WriteBytes(dir.File("prog.in"), input);
  for (unsigned lane = 0; lane < options.steps.transforms.lanes; ++lane) {
    WriteBytes(dir.File("out_" + std::to_string(lane) + ".bin"), kOldOutput);
  }
  ImageBufferSizes sizes;
  sizes.window = window;
  ProblemRecorder recorder;
  Folder folder;
  folder.converted = ConvertFileToImage(options, dir.File("prog.in"), dir.File("out.bin"), recorder, sizes).Converted();
  folder.problems = recorder.lines;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    folder.files[entry.path().filename().string()] = ReadBytes(Utf16FromUtf8(entry.path().string()));
  }
  return folder;
}

ImageOptions Lanes(ImageOptions options, unsigned lanes, unsigned laneBytes, std::optional<std::uint64_t> depth) {
  options.steps.transforms.lanes = lanes;
  options.steps.transforms.laneBytes = laneBytes;
  options.layout.depth = depth;
  return options;
}

// Lanes are written while they are read too, each lane's part of each part
// to its own file; a byte past its lane's end is refused as held.
TEST(DrainedImage, LanesWriteWhatTheyWriteHeld) {
  const std::string inputs[] = {Records(0, 400) + kEndOfFile, Records(0x20, 300, 15, 15) + kEndOfFile,
                                Records(0, 200) + Records(0x1000, 20, -16) + kEndOfFile};
  const ImageOptions options[] = {Lanes(ImageOf(ImageFormat::bin, 8), 4, 1, std::nullopt),
                                  Lanes(ImageOf(ImageFormat::vmem), 2, 2, std::nullopt),
                                  Lanes(ImageOf(ImageFormat::srec, 8), 3, 1, std::nullopt),
                                  Lanes(ImageOf(ImageFormat::bin, 8), 4, 2, 0x400),  // past the lanes' end
                                  With(Lanes(ImageOf(ImageFormat::ihex, 8), 2, 1, std::nullopt), std::nullopt, 0x20)};
  for (const std::string& input : inputs) {
    for (const ImageOptions& each : options) {
      const Folder held = ConvertInFolder(each, input, ImageBufferSizes{}.window);
      for (const size_t window : kWindows) {
        const Folder drained = ConvertInFolder(each, input, window);
        const std::string where = "format " + std::to_string(static_cast<int>(each.format)) + ", " +
                                  std::to_string(each.steps.transforms.lanes) + " lanes, window " +
                                  std::to_string(window) + ", input of " + std::to_string(input.size()) + " bytes";
        EXPECT_EQ(drained.files, held.files) << where;
        EXPECT_EQ(drained.problems, held.problems) << where;
        EXPECT_EQ(drained.converted, held.converted) << where;
      }
    }
  }
}

// S-records and binary inputs drain as well.
TEST(DrainedImage, OtherInputsWriteWhatTheyWriteHeld) {
  std::string srec;
  for (int r = 0; r < 200; ++r) {
    srec += SRecord('1', static_cast<std::uint32_t>(r * 16), std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(r)));
  }
  const Imaged held = ConvertToImageBytes(ImageOf(ImageFormat::vmem), srec);
  const Imaged drained = ConvertToImageBytes(ImageOf(ImageFormat::vmem), srec, std::nullopt, ByteArena::kMinWindow);
  EXPECT_TRUE(drained.converted);
  EXPECT_EQ(drained.output, held.output);

  TempDir dir;
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
  WriteBytes(dir.File("blob.bin"), bytes);
  const ImageInput input{dir.File("blob.bin"), 0x10};
  ImageBufferSizes sizes;
  sizes.window = ByteArena::kMinWindow;
  sizes.read = 300;
  ProblemRecorder recorder;
  ASSERT_TRUE(ConvertInputsToImage(ImageOf(ImageFormat::bin), std::span(&input, 1), dir.File("out.bin"), recorder,
                                   sizes)
                  .Converted());
  EXPECT_EQ(ReadBytes(dir.File("out.bin")), std::string(0x10, '\0') + bytes);
}

// A pipe is written where it stands, so it is not opened during the
// reading: a bad record at the end is reported at once, with nothing
// written, although no program reads the pipe.
TEST(DrainedImage, APipeIsNotOpenedBeforeTheInputIsRead) {
  TempDir dir;
  WriteBytes(dir.File("prog.hex"), Records(0, 300) + ":10500000FF\r\n");
  ASSERT_EQ(::mkfifo(dir.Path().string().append("/pipe").c_str(), 0600), 0);
  const ImageInput input{dir.File("prog.hex"), std::nullopt};
  ImageBufferSizes sizes;
  sizes.window = ByteArena::kMinWindow;
  ProblemRecorder recorder;
  EXPECT_FALSE(
      ConvertInputsToImage(ImageOf(ImageFormat::vmem), std::span(&input, 1), dir.File("pipe"), recorder, sizes)
          .Converted());
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_NE(recorder.lines.front().find("prog.hex:301:"), std::string::npos) << recorder.lines.front();
}

// A disk that fills during the reading: the replacement is removed, and the
// error is the one the held image meets, after the input's problems.
TEST(DrainedImage, ADiskFullWhileReadingEndsAsItDoesHeld) {
  for (const bool badInput : {false, true}) {
    OsFile::MemoryFolder folder;
    folder.maxFileBytes = 2000;
    folder.files[u"in.hex"] = Records(0, 400) + (badInput ? ":10500000FF\r\n" : kEndOfFile);
    folder.files[u"out.vmem"] = kOldOutput;
    OsFile::UseMemoryFolder(&folder);
    const ImageInput input{u"in.hex", std::nullopt};
    ImageBufferSizes sizes;
    sizes.window = ByteArena::kMinWindow;
    ProblemRecorder recorder;
    bool diskFull = false;
    try {
      ConvertInputsToImage(ImageOf(ImageFormat::vmem), std::span(&input, 1), u"out.vmem", recorder, sizes);
    } catch (const CFileException& error) {
      diskFull = error.GetCause() == CFileException::Cause::diskFull;
    }
    OsFile::UseMemoryFolder(nullptr);
    EXPECT_EQ(diskFull, !badInput);
    EXPECT_EQ(recorder.lines.size(), badInput ? 1u : 0u);
    EXPECT_EQ(folder.files.size(), 2u) << "no replacement left";
    EXPECT_EQ(folder.files[u"out.vmem"], kOldOutput);
  }
}

}  // namespace
