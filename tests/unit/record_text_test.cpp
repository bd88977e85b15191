// The lines of records of 16 data bytes written many at a time (the
// commonest records of the ihex and srec images): against lines written out
// by hand, and, for every shape, every kernel this processor runs against
// the same records written one at a time by the general code, at the edges
// of their addresses and on every byte value.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/formats/RecordText.h"

namespace {

const char* NameOf(Record16 shape) {
  switch (shape) {
    case Record16::intel: return "intel";
    case Record16::s1: return "s1";
    case Record16::s2: return "s2";
    case Record16::s3: return "s3";
  }
  return "?";
}

// The ways of writing them: the fixed line by the byte shuffle where the
// processor runs it, else a record at a time.
enum class Kernel : std::uint8_t { portable, ssse3 };

bool Runs(Kernel kernel) {
#if defined(WEXAL_HAS_SSSE3_KERNELS)
  return kernel == Kernel::portable || CpuHasSsse3();
#else
  return kernel == Kernel::portable;
#endif
}

template <Record16 kShape>
char* FormatBy(Kernel kernel, std::uint32_t address, const std::uint8_t* bytes, size_t records, char* out) {
#if defined(WEXAL_HAS_SSSE3_KERNELS)
  if (kernel == Kernel::ssse3) return FormatRecords16Ssse3<kShape>(address, bytes, records, out);
#else
  (void)kernel;
#endif
  return FormatRecords16Portable<kShape>(address, bytes, records, out);
}

// The text kernel writes for records records of shape from address on, in
// room to spare (marked, so that a byte written past the end shows).
std::string Records(Kernel kernel, Record16 shape, std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                    size_t records) {
  std::string out(records * Record16Text(shape) + 16, '#');
  char* end = out.data();
  switch (shape) {
    case Record16::intel: end = FormatBy<Record16::intel>(kernel, address, bytes.data(), records, end); break;
    case Record16::s1: end = FormatBy<Record16::s1>(kernel, address, bytes.data(), records, end); break;
    case Record16::s2: end = FormatBy<Record16::s2>(kernel, address, bytes.data(), records, end); break;
    case Record16::s3: end = FormatBy<Record16::s3>(kernel, address, bytes.data(), records, end); break;
  }
  EXPECT_EQ(out.substr(static_cast<size_t>(end - out.data())), std::string(16, '#')) << "written past the end";
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

// The same records by the general code, one record at a time, of any length.
std::string OneAtATime(Record16 shape, std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                       size_t records) {
  std::string out(records * Record16Text(shape), '#');
  char* end = out.data();
  const unsigned addressBytes = AddressBytesOf(shape);
  for (size_t k = 0; k < records; ++k) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(16 * k);
    const std::uint8_t* const data = bytes.data() + 16 * k;
    end = shape == Record16::intel
              ? FormatIntelRecord(0x00, static_cast<std::uint16_t>(at), data, 16, end)
              : FormatSrecRecord(static_cast<char>('0' + addressBytes - 1), addressBytes, at, data, 16, end);
  }
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

std::vector<std::uint8_t> Counting(size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(RecordText, EveryKernelWritesTheLinesAsTheyStand) {
  const std::vector<std::uint8_t> bytes = Counting(16);
  struct Case {
    Record16 shape;
    std::uint32_t address;
    std::string line;
  };
  const Case cases[] = {
      {Record16::intel, 0x0010, ":10001000000102030405060708090A0B0C0D0E0F68\r\n"},
      {Record16::s1, 0x0000, "S1130000000102030405060708090A0B0C0D0E0F74\r\n"},
      {Record16::s2, 0x010000, "S214010000000102030405060708090A0B0C0D0E0F72\r\n"},
      {Record16::s3, 0x01000000, "S31501000000000102030405060708090A0B0C0D0E0F71\r\n"},
  };
  for (const Kernel kernel : {Kernel::portable, Kernel::ssse3}) {
    if (!Runs(kernel)) continue;
    for (const Case& c : cases) {
      EXPECT_EQ(Records(kernel, c.shape, c.address, bytes, 1), c.line) << NameOf(c.shape);
    }
  }
}

TEST(RecordText, EveryKernelWritesWhatTheGeneralCodeWrites) {
  // Every byte value in 16 records; all ones and all zeros, whose sums
  // carry most and least.
  const std::vector<std::vector<std::uint8_t>> data = {Counting(256), std::vector<std::uint8_t>(256, 0xFF),
                                                       std::vector<std::uint8_t>(256, 0x00)};
  struct Case {
    Record16 shape;
    std::uint32_t address;  // of the first of the 16 records
  };
  const Case cases[] = {
      {Record16::intel, 0x0000}, {Record16::intel, 0xFF00}, {Record16::intel, 0x1238},
      {Record16::s1, 0x0000},    {Record16::s1, 0xFF00},    {Record16::s2, 0x00FFA0},
      {Record16::s2, 0xFFFF00},  {Record16::s3, 0x00FFFFC0}, {Record16::s3, 0xFFFFFF00},
      {Record16::s3, 0x12345677},
  };
  for (const Kernel kernel : {Kernel::portable, Kernel::ssse3}) {
    if (!Runs(kernel)) continue;
    for (const Case& c : cases) {
      for (const std::vector<std::uint8_t>& bytes : data) {
        for (const size_t records : {size_t{1}, size_t{3}, size_t{16}}) {
          EXPECT_EQ(Records(kernel, c.shape, c.address, bytes, records), OneAtATime(c.shape, c.address, bytes, records))
              << NameOf(c.shape) << " at " << c.address << ", " << records << " records, kernel "
              << static_cast<int>(kernel);
        }
      }
    }
  }
}

}  // namespace
