// The commonest line, a data record of 16 bytes, is read and written in one
// fixed-size step; every other line goes the general way. A table of lines of
// that shape and of the shapes next to it, each converted from a real file
// with every combination of options, through the one-step paths (the default
// buffers, and read buffers that end at each place in and around the line)
// and through the general path alone (buffers of a few bytes): every one
// gives the model's output bytes and problems. And the records the reader
// makes of them are the same both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/records/Pipeline.h"
#include "convert/records/RecordSource.h"
#include "convert/words/DataWords.h"
#include "convert/words/WordLineWriter.h"
#include "convert/words/WordRecordWriter.h"
#include "fuzz/ConverterRun.h"
#include "fuzz/Model.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace std::string_literals;

const std::string kEnd = ":00000001FF\r\n";
// A sound record of 16 bytes at 0010 and its text with a byte changed.
const std::string kSixteen = ":10001000000102030405060708090A0B0C0D0E0F68";
std::string Changed(size_t at, char c) {
  std::string line = kSixteen;
  line[at] = c;
  return line;
}

// Each case's input follows a first line of the shape: the reader takes
// the first line of a file the general way, as it fills the buffer.
struct Case {
  const char* what;
  std::string lines;
  std::string Input() const { return kSixteen + "\r\n" + lines; }
};

const Case kCases[] = {
    {"a record of 16 bytes, CR LF", kSixteen + "\r\n" + kEnd},
    {"a record of 16 bytes, LF", kSixteen + "\n" + kEnd},
    {"lower-case digits", ":10abcd000a0b0c0d0e0f0001020304050607080900\r\n" + kEnd},
    {"several, the buffer ending in each place", kSixteen + "\r\n" + kSixteen + "\n" + kSixteen + "\r\n" + kSixteen +
                                                     "\r\n" + kEnd},
    {"the last line without a line end", kSixteen + "\r\n" + kSixteen},
    {"a count of 0F", ":0F001000000102030405060708090A0B0C0D0E78\r\n" + kEnd},
    {"a count of 11", ":11001000000102030405060708090A0B0C0D0E0F1057\r\n" + kEnd},
    {"a count of 10, one character short", ":10001000000102030405060708090A0B0C0D0E0F6\r\n" + kEnd},
    {"a count of 10, one character long", kSixteen + "0\r\n" + kEnd},
    {"a count of 10 and a 17-byte line", ":10001000000102030405060708090A0B0C0D0E0F1056\r\n" + kEnd},
    {"a CR not before LF where the line ends", kSixteen + "\rX\r\n" + kEnd},
    {"a CR alone at the end of the file", kSixteen + "\r"},
    {"two colons", ":" + kSixteen + "\r\n" + kEnd},
    {"a control byte in the address", Changed(4, '\x01') + "\r\n" + kEnd},
    {"a control byte in the type", Changed(8, '\x1F') + "\r\n" + kEnd},
    {"a control byte in the data", Changed(20, '\t') + "\r\n" + kEnd},
    {"a control byte in the checksum", Changed(42, '\x02') + "\r\n" + kEnd},
    {"a CR inside the data", Changed(30, '\r') + "\r\n" + kEnd},
    {"a LF inside the data", Changed(30, '\n') + "\r\n" + kEnd},
    {"0x00 inside the data", Changed(25, '\0') + "\r\n" + kEnd},
    {"0x1A inside the data", Changed(25, '\x1A') + "\r\n" + kEnd},
    {"a byte outside ASCII in the data", Changed(12, '\x80') + "\r\n" + Changed(40, '\xFF') + "\r\n" + kEnd},
    {"a space in the data", Changed(9, ' ') + "\r\n" + kEnd},
    {"a bad digit in the address", Changed(3, 'G') + "\r\n" + Changed(6, 'x') + "\r\n" + kEnd},
    {"an address that strtol reads partly", ":10 +1f00000102030405060708090A0B0C0D0E0F68\r\n" + kEnd},
    {"a bad digit in the data", Changed(9, 'G') + "\r\n" + Changed(40, 'g') + "\r\n" + kEnd},
    {"a bad digit in the checksum", Changed(41, 'Z') + "\r\n" + kEnd},
    {"the bytes next to the digits and the letters, in each field",
     Changed(3, '/') + "\r\n" + Changed(6, ':') + "\r\n" + Changed(10, '/') + "\r\n" + Changed(17, ':') + "\r\n" +
         Changed(24, '?') + "\r\n" + Changed(33, '@') + "\r\n" + Changed(38, '`') + "\r\n" + Changed(39, 'G') +
         "\r\n" + Changed(40, '\x7F') + "\r\n" + Changed(41, '@') + "\r\n" + Changed(42, ':') + "\r\n" +
         Changed(42, '`') + "\r\n" + kEnd},
    {"the largest digits, both cases: the sums at their largest", ":10FFF000FFFFFFFFFFFFFFFFffffffffffffffff11\r\n" + kEnd},
    {"every digit and letter, both cases, a right checksum and a wrong one",
     ":101234000123456789ABCDEFabcdef01234567892A\r\n:101234000123456789ABCDEFabcdef01234567892B\r\n" + kEnd},
    {"a bad checksum", Changed(42, '9') + "\r\n" + kEnd},
    {"type 01 with 16 bytes", Changed(8, '1') + "\r\n" + kSixteen + "\r\n"},
    {"type 04 with 16 bytes", Changed(8, '4') + "\r\n" + kEnd},
    {"type 10", Changed(7, '1') + "\r\n" + kEnd},
    {"an odd address", ":10001100000102030405060708090A0B0C0D0E0F67\r\n" + kSixteen + "\r\n" + kEnd},
    {"after an 04 record", ":020000040001F9\r\n" + kSixteen + "\r\n" + ":02000004FFFFFC\r\n" + kSixteen + "\r\n" + kEnd},
    {"after an 02 record, across the segment's end",
     ":020000021000EC\r\n:10FFF800000102030405060708090A0B0C0D0E0F81\r\n" + kSixteen + "\r\n" + kEnd},
    {"an odd base", ":020000020001FB\r\n" + kSixteen + "\r\n" + kEnd},
    {"after the end-of-file record", kEnd + kSixteen + "\r\n"},
};

// The read buffers: the default, a few bytes (the general path alone), and
// sizes that end the buffer just before, in and just after the line end of
// each of the first three lines.
std::vector<BufferSizes> BufferSizesToTry() {
  std::vector<BufferSizes> sizes = {{}, {3, 2}};
  for (const size_t read : {44u, 45u, 46u, 87u, 88u, 89u, 90u, 91u, 132u, 133u, 134u, 135u, 136u}) {
    sizes.push_back({read, CStdioFile::kDefaultBufferSize});
  }
  return sizes;
}

ModelResult ConvertWithTheConverter(Method method, const ConvertOptions& options, const std::string& input,
                                    const BufferSizes& sizes) {
  TempDir dir;
  const CString path = dir.File(std::string(kModelFileName));
  WriteBytes(path, input);
  return RunConverter(method, options, path, sizes);
}

TEST(SixteenRecord, EveryShapeWithEveryOptionCombinationAndBufferAgreesWithTheModel) {
  const std::vector<BufferSizes> sizes = BufferSizesToTry();
  for (const Case& c : kCases) {
    for (const Method method : {Method::wordImage, Method::wordRecords}) {
      for (const ConvertOptions& options : OptionCombinations(method)) {
        const ModelResult model = ModelConvert(ModelRequestFor(method, options), c.Input());
        for (const BufferSizes& size : sizes) {
          const ModelResult converted = ConvertWithTheConverter(method, options, c.Input(), size);
          const std::string where = std::string(c.what) + ", " + DescribeRequest(method, options) +
                                    ", read buffer " + std::to_string(size.read);
          EXPECT_EQ(converted.output, model.output) << where;
          EXPECT_EQ(converted.problems, model.problems) << where;
          EXPECT_EQ(converted.stopped, model.stopped) << where;
        }
      }
    }
  }
}

// The copies of the conversion's loop: each compiled for what a processor
// may run, the converter picking the one this processor runs most of.
enum class LoopCopy { portable, ssse3, avx2 };

bool Runs(LoopCopy copy) {
  switch (copy) {
    case LoopCopy::portable:
      return true;
    case LoopCopy::ssse3:
#if defined(WEXAL_HAS_SSSE3_KERNELS)
      return CpuHasSsse3();
#else
      return false;
#endif
    case LoopCopy::avx2:
#if defined(WEXAL_HAS_AVX2_KERNELS)
      return CpuHasAvx2();
#else
      return false;
#endif
  }
  return false;
}

template <bool strict, bool extended, bool decoded, class Writer>
ConvertOutcome RunCopy(LoopCopy copy, CStdioFile& sourceFile, Writer& writer, ProblemSink& sink) {
#if defined(WEXAL_HAS_AVX2_KERNELS)
  if (copy == LoopCopy::avx2) return RunPipelineForAvx2<strict, extended, decoded>(sourceFile, writer, false, sink);
#endif
#if defined(WEXAL_HAS_SSSE3_KERNELS)
  if (copy == LoopCopy::ssse3) return RunPipelineForSsse3<strict, extended, decoded>(sourceFile, writer, false, sink);
#endif
  return RunPipelineFor<strict, extended, decoded>(sourceFile, writer, false, sink);
}

// The conversion of input as ConvertText makes it (the same flags, writer
// and warnings), by the copy of the loop that copy says.
ModelResult ConvertWithCopy(LoopCopy copy, Method method, const ConvertOptions& options, std::string_view input) {
  const CString name = Utf16FromUtf8(kModelFileName);
  ProblemRecorder recorder(name);
  ModelResult result;
  CStdioFile sourceFile;
  CStdioFile desFile;
  sourceFile.Attach(OsFile::ReadingMemory(input, name), CStdioFile::Mode::read);
  desFile.Attach(OsFile::WritingMemory(result.output, name), CStdioFile::Mode::write);
  const auto run = [&](auto& writer) {
    const auto with = [&]<bool strict, bool extended, bool decoded>() {
      return RunCopy<strict, extended, decoded>(copy, sourceFile, writer, recorder);
    };
    const bool decoded = method == Method::wordRecords && options.fixChecksums;
    ConvertOutcome outcome;
    if (options.strict) {
      outcome = options.extended ? with.template operator()<true, true, true>()
                                 : with.template operator()<true, false, true>();
    } else if (decoded) {
      outcome = options.extended ? with.template operator()<false, true, true>()
                                 : with.template operator()<false, false, true>();
    } else {
      outcome = options.extended ? with.template operator()<false, true, false>()
                                 : with.template operator()<false, false, false>();
    }
    if (options.warnWhereNotMemory) writer.ReportPlainWarnings(recorder);
    return outcome;
  };
  ConvertOutcome outcome;
  if (method == Method::wordImage) {
    WordLineWriter writer(desFile);
    outcome = run(writer);
  } else {
    WordRecordWriter writer(desFile, options.fixChecksums);
    outcome = run(writer);
  }
  desFile.Close();
  sourceFile.Close();
  result.problems = std::move(recorder.lines);
  result.stopped = !outcome.Converted();
  return result;
}

// Every copy of the loop that this processor runs, not only the one the
// converter picks here, converts each case as the model does.
TEST(SixteenRecord, EveryCopyOfTheLoopAgreesWithTheModel) {
  for (const LoopCopy copy : {LoopCopy::portable, LoopCopy::ssse3, LoopCopy::avx2}) {
    if (!Runs(copy)) continue;
    for (const Case& c : kCases) {
      for (const Method method : {Method::wordImage, Method::wordRecords}) {
        for (const ConvertOptions& options : OptionCombinations(method)) {
          const ModelResult model = ModelConvert(ModelRequestFor(method, options), c.Input());
          const ModelResult converted = ConvertWithCopy(copy, method, options, c.Input());
          const std::string where =
              std::string(c.what) + ", " + DescribeRequest(method, options) + ", copy " + std::to_string(int(copy));
          EXPECT_EQ(converted.output, model.output) << where;
          EXPECT_EQ(converted.problems, model.problems) << where;
          EXPECT_EQ(converted.stopped, model.stopped) << where;
        }
      }
    }
  }
}

// Every form of the one-step test and sum of a 16-byte record says what
// the portable one says, for every line of the table (the address or -1,
// and then both sums), and the portable one what the general decoding
// says.
TEST(SixteenRecord, EveryKernelOfTheOneStepDecodingAgreesWithThePortableOne) {
  for (const Case& c : kCases) {
    const std::string input = c.Input();
    for (size_t at = 0; at < input.size();) {
      const size_t end = std::min(input.find('\n', at), input.size());
      std::string line = input.substr(at, end - at);
      at = end + 1;
      if (line.size() < kSixteenLineText) continue;
      line.resize(kSixteenLineText + 32, '\n');  // what the kernels may read beyond the record
      struct Decoded {
        std::int32_t address;
        std::uint8_t sum = 0, besidesAddress = 0;
        bool operator==(const Decoded&) const = default;
      };
      const auto decode = [&line](auto kernel) {
        Decoded d{};
        d.address = kernel(line.data(), d.sum, d.besidesAddress);
        if (d.address < 0) d = {-1};
        return d;
      };
      const Decoded portable = decode(SixteenLineAddressDecodedPortable);
      Record record;
      record.text = std::string_view(line).substr(1, kSixteenLineText - 1);
      record.Decode<false>();
      if (portable.address >= 0) {
        EXPECT_TRUE(record.decoded) << line;
        EXPECT_EQ(portable.sum, record.byteSum) << line;
        EXPECT_EQ(portable.besidesAddress, record.sumBesidesAddress) << line;
      }
#if defined(WEXAL_HAS_SSE2_KERNELS)
      if (WEXAL_PICK_SSE2(true, false)) {
        EXPECT_EQ(decode(SixteenLineAddressDecodedSse2), portable) << line;
      }
#endif
#if defined(WEXAL_HAS_SSSE3_KERNELS)
      if (CpuHasSsse3()) {
        EXPECT_EQ(decode(SixteenLineAddressDecodedSsse3), portable) << line;
      }
#endif
#if defined(WEXAL_HAS_AVX2_KERNELS)
      if (CpuHasAvx2()) {
        EXPECT_EQ(decode(SixteenLineAddressDecodedAvx2), portable) << line;
      }
#endif
    }
  }
}

struct Seen {
  std::string text;
  std::uint64_t line, colons;
  std::int32_t count, address;
  RecordType type;
  bool decoded;
  std::uint8_t byteSum, sumBesidesAddress;
  bool operator==(const Seen&) const = default;
};

// How ReadRecords takes the records of 16 bytes.
enum class Sixteens { generalPath, oneStep, oneStepSsse3, oneStepAvx2 };

// The records of the file: plain (Next) or summed (NextDecoded<false>),
// those of 16 bytes taken first by TakeSixteens unless sixteens says the
// general path (oneStepSsse3, oneStepAvx2: with its kernels for those).
std::vector<Seen> ReadRecords(const CString& path, size_t bufferSize, bool decode, Sixteens sixteens) {
  CStdioFile file(bufferSize);
  file.Open(path, CStdioFile::Mode::read);
  RecordSource source(file);
  std::vector<Seen> seen;
  const auto see = [&seen](const Record& record) {
    seen.push_back({std::string(record.text), record.line, record.colons, record.count, record.address, record.type,
                    record.decoded, record.decoded ? record.byteSum : std::uint8_t{0},
                    record.decoded ? record.sumBesidesAddress : std::uint8_t{0}});
    return true;
  };
  for (Record sixteen;;) {
    if (sixteens == Sixteens::oneStepAvx2) {
      EXPECT_TRUE((decode ? source.TakeSixteens<true, LoopKernels::avx2>(sixteen, see)
                          : source.TakeSixteens<false, LoopKernels::avx2>(sixteen, see)));
    } else if (sixteens == Sixteens::oneStepSsse3) {
      EXPECT_TRUE((decode ? source.TakeSixteens<true, LoopKernels::ssse3>(sixteen, see)
                          : source.TakeSixteens<false, LoopKernels::ssse3>(sixteen, see)));
    } else if (sixteens == Sixteens::oneStep) {
      EXPECT_TRUE(decode ? source.TakeSixteens<true>(sixteen, see) : source.TakeSixteens<false>(sixteen, see));
    }
    Record record;
    if (!(decode ? source.NextDecoded<false>(record) : source.Next(record))) break;
    see(record);
  }
  file.Close();
  return seen;
}

TEST(SixteenRecord, TheReaderMakesTheSameRecordsBothWays) {
  TempDir dir;
  const CString path = dir.File("records.hex");
  for (const Case& c : kCases) {
    WriteBytes(path, c.Input());
    for (const bool decode : {false, true}) {
      const std::vector<Seen> general = ReadRecords(path, 2, decode, Sixteens::generalPath);
      for (const size_t bufferSize : {size_t{89}, size_t{90}, size_t{91}, size_t{134}, CStdioFile::kDefaultBufferSize}) {
        EXPECT_EQ(ReadRecords(path, bufferSize, decode, Sixteens::oneStep), general)
            << c.what << (decode ? ", summed" : ", plain") << ", buffer " << bufferSize;
#if defined(WEXAL_HAS_SSSE3_KERNELS)
        if (CpuHasSsse3()) {
          EXPECT_EQ(ReadRecords(path, bufferSize, decode, Sixteens::oneStepSsse3), general)
              << c.what << (decode ? ", summed" : ", plain") << ", buffer " << bufferSize << ", SSSE3";
        }
#endif
#if defined(WEXAL_HAS_AVX2_KERNELS)
        if (CpuHasAvx2()) {
          EXPECT_EQ(ReadRecords(path, bufferSize, decode, Sixteens::oneStepAvx2), general)
              << c.what << (decode ? ", summed" : ", plain") << ", buffer " << bufferSize << ", AVX2";
        }
#endif
      }
    }
  }
}

// The byte shuffles that write a record's eight words where the processor
// has SSSE3 write what the words one at a time write, for every character
// in every place.
TEST(SixteenRecord, TheShuffledWordsAreTheWordsOneAtATime) {
#if defined(WEXAL_HAS_SSSE3_KERNELS)
  if (!CpuHasSsse3()) GTEST_SKIP() << "no SSSE3 here";
  for (int shift = 0; shift < 256; shift += 32) {
    char digits[32];
    for (int i = 0; i < 32; ++i) digits[i] = static_cast<char>(shift + i);
    char shuffled[48] = {};
    char oneAtATime[48] = {};
    EXPECT_EQ(SwapEightWholeWordsSpacedSsse3(digits, shuffled) - shuffled, 40);
    EXPECT_EQ(WriteWholeDataWords<true>(digits, 8, oneAtATime) - oneAtATime, 40);
    EXPECT_EQ(std::string(shuffled, 48), std::string(oneAtATime, 48)) << shift;
  }
#else
  GTEST_SKIP() << "no SSSE3 kernels in this build";
#endif
}

}  // namespace
