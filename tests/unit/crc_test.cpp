// The CRCs against the catalogue's check values and against a bit-at-a-time
// model of the same parameters; the crc32 instruction's path against the
// tables' on random bytes, every start alignment and every length.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "convert/image/Crc.h"
#include "framework/Cpu.h"

namespace {

// The textbook register, one bit at a time, straight from the parameters.
std::uint32_t BitwiseCrc(const CrcParameters& p, const std::uint8_t* bytes, size_t size) {
  const std::uint32_t top = std::uint32_t{1} << (p.width - 1);
  const std::uint32_t mask = p.width == 32 ? 0xFFFFFFFFU : (std::uint32_t{1} << p.width) - 1;
  auto reflect = [](std::uint32_t value, unsigned bits) {
    std::uint32_t out = 0;
    for (unsigned i = 0; i < bits; ++i) out |= ((value >> i) & 1U) << (bits - 1 - i);
    return out;
  };
  std::uint32_t crc = p.init;
  for (size_t i = 0; i < size; ++i) {
    const std::uint32_t byte = p.reflectIn ? reflect(bytes[i], 8) : bytes[i];
    crc ^= byte << (p.width - 8);
    for (int bit = 0; bit < 8; ++bit) crc = ((crc & top) != 0 ? (crc << 1) ^ p.poly : crc << 1) & mask;
  }
  if (p.reflectOut) crc = reflect(crc, p.width);
  return (crc ^ p.xorOut) & mask;
}

std::uint32_t CrcOf(const CrcParameters& parameters, CrcPath path, const std::uint8_t* bytes, size_t size) {
  Crc crc(parameters, path);
  crc.Update(bytes, size);
  return crc.Value();
}

std::vector<std::uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(Crc, EveryKindGivesItsCatalogueCheckValueOnBothPaths) {
  const std::string nine = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(nine.data());
  for (const CrcKind& kind : kCrcKinds) {
    for (const CrcPath path : {CrcPath::fastest, CrcPath::portable}) {
      EXPECT_EQ(CrcOf(kind.parameters, path, bytes, nine.size()), kind.check)
          << std::string(kind.name.begin(), kind.name.end());
    }
    EXPECT_EQ(BitwiseCrc(kind.parameters, bytes, nine.size()), kind.check);
  }
}

// Parameters that no kind of the catalogue has, or whose tables a kind
// shares but not the rest: the same CRC as the model, and the catalogue's
// check value.
TEST(Crc, ParametersOutsideTheCatalogueGiveTheirCheckValues) {
  const struct {
    const char* name;
    CrcParameters parameters;
    std::uint32_t check;
  } cases[] = {
      {"CRC-8/SMBUS", {8, 0x07, 0x00, false, false, 0x00}, 0xF4},
      {"CRC-8/ROHC", {8, 0x07, 0xFF, true, true, 0x00}, 0xD0},
      {"CRC-24/OPENPGP", {24, 0x864CFB, 0xB704CE, false, false, 0x000000}, 0x21CF02},
      {"CRC-32/BZIP2", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}, 0xFC891918},
      {"CRC-32/JAMCRC", {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0x00000000}, 0x340BC6D9},
      {"CRC-32/AIXM", {32, 0x814141AB, 0x00000000, false, false, 0x00000000}, 0x3010BF7F},
      {"CRC-32/CD-ROM-EDC", {32, 0x8001801B, 0x00000000, true, true, 0x00000000}, 0x6EC2EDC4},
  };
  const std::string nine = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(nine.data());
  const std::vector<std::uint8_t> random = RandomBytes(1000, 4);
  for (const auto& c : cases) {
    EXPECT_EQ(BitwiseCrc(c.parameters, bytes, nine.size()), c.check) << c.name;
    for (const CrcPath path : {CrcPath::fastest, CrcPath::portable}) {
      EXPECT_EQ(CrcOf(c.parameters, path, bytes, nine.size()), c.check) << c.name;
      EXPECT_EQ(CrcOf(c.parameters, path, random.data(), random.size()),
                BitwiseCrc(c.parameters, random.data(), random.size()))
          << c.name;
    }
  }
}

// The first CRCs of the program, taken on several threads at once: each
// kind's tables are made once and every thread gets the check values.
TEST(Crc, TheFirstCrcsTakenOnManyThreadsAtOnceAgree) {
  const std::string nine = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(nine.data());
  constexpr size_t kThreads = 8;
  std::vector<std::vector<std::uint32_t>> values(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&values, bytes, &nine, t] {
      for (size_t k = 0; k < std::size(kCrcKinds); ++k) {
        const CrcKind& kind = kCrcKinds[(k + t) % std::size(kCrcKinds)];
        values[t].push_back(CrcOf(kind.parameters, CrcPath::portable, bytes, nine.size()) ^ kind.check);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& got : values) EXPECT_EQ(got, std::vector<std::uint32_t>(std::size(kCrcKinds), 0));
}

TEST(Crc, NamesAreFoundExactlyAndListedOnce) {
  for (const CrcKind& kind : kCrcKinds) EXPECT_EQ(CrcNamed(kind.name), &kind);
  EXPECT_EQ(CrcNamed(u"CRC32"), nullptr);
  EXPECT_EQ(CrcNamed(u"crc"), nullptr);
  EXPECT_EQ(CrcNames(), u"crc32, crc32c, crc32-mpeg2, crc16-ccitt, crc16-xmodem, crc16-modbus, crc16-arc, crc16-kermit");
}

// Every length from 0 past a few 16-byte steps, from every start within 16
// bytes: the tables and the instruction agree with the bit-at-a-time model.
TEST(Crc, BothPathsMatchTheModelAtEveryAlignmentAndLength) {
  const std::vector<std::uint8_t> bytes = RandomBytes(400, 1);
  for (const CrcKind& kind : kCrcKinds) {
    for (size_t start = 0; start < 16; ++start) {
      for (size_t size = 0; start + size <= 200; ++size) {
        const std::uint32_t expected = BitwiseCrc(kind.parameters, bytes.data() + start, size);
        ASSERT_EQ(CrcOf(kind.parameters, CrcPath::portable, bytes.data() + start, size), expected)
            << std::string(kind.name.begin(), kind.name.end()) << " start " << start << " size " << size;
        ASSERT_EQ(CrcOf(kind.parameters, CrcPath::fastest, bytes.data() + start, size), expected)
            << std::string(kind.name.begin(), kind.name.end()) << " start " << start << " size " << size;
      }
    }
  }
}

// Lengths at which long runs are folded (from 256 bytes on), past a few
// 64-byte steps and 16-byte steps, from every start within 16 bytes.
TEST(Crc, TheFoldedRunsMatchTheModelAtEveryAlignmentAndLength) {
  const std::vector<std::uint8_t> bytes = RandomBytes(600, 3);
  for (const CrcKind& kind : kCrcKinds) {
    for (size_t start = 0; start < 16; ++start) {
      for (size_t size = 250; size <= 420; ++size) {
        ASSERT_EQ(CrcOf(kind.parameters, CrcPath::fastest, bytes.data() + start, size),
                  BitwiseCrc(kind.parameters, bytes.data() + start, size))
            << std::string(kind.name.begin(), kind.name.end()) << " start " << start << " size " << size;
      }
    }
  }
}

// Large random buffers, fed in uneven pieces: the same as in one piece.
TEST(Crc, PiecesGiveTheValueOfTheWhole) {
  const std::vector<std::uint8_t> bytes = RandomBytes(1 << 20, 2);
  for (const CrcKind& kind : kCrcKinds) {
    const std::uint32_t whole = CrcOf(kind.parameters, CrcPath::portable, bytes.data(), bytes.size());
    for (const CrcPath path : {CrcPath::fastest, CrcPath::portable}) {
      Crc crc(kind.parameters, path);
      size_t at = 0;
      for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
        const size_t size = std::min(piece % 70001, bytes.size() - at);
        crc.Update(bytes.data() + at, size);
        at += size;
      }
      EXPECT_EQ(crc.Value(), whole) << std::string(kind.name.begin(), kind.name.end());
    }
  }
}

// Short runs are fed as they are; long ones (from 64 KiB) are taken by
// doubling the map of a block: both must be the bytes fed one by one.
TEST(Crc, RepeatedBytesAreTheBytesFedOneByOne) {
  for (const std::uint64_t count : {0ULL, 1ULL, 4095ULL, 4096ULL, 4097ULL, 65535ULL, 65536ULL, 100000ULL,
                                    (1ULL << 20) + 4095, 0x15A5A3ULL}) {
    for (const std::uint8_t byte : {std::uint8_t{0x00}, std::uint8_t{0xA5}, std::uint8_t{0xFF}}) {
      const std::vector<std::uint8_t> filled(static_cast<size_t>(count), byte);
      for (const CrcKind& kind : kCrcKinds) {
        for (const CrcPath path : {CrcPath::fastest, CrcPath::portable}) {
          Crc crc(kind.parameters, path);
          crc.Update(reinterpret_cast<const std::uint8_t*>("ab"), 2);
          crc.UpdateRepeated(byte, count);
          Crc expected(kind.parameters, CrcPath::portable);
          expected.Update(reinterpret_cast<const std::uint8_t*>("ab"), 2);
          expected.Update(filled.data(), filled.size());
          EXPECT_EQ(crc.Value(), expected.Value()) << count << " bytes " << int{byte};
        }
      }
    }
  }
}

// A run of gigabytes, as a CRC placed far above its image's bytes covers:
// the same as two runs that make it up, and at once.
TEST(Crc, ARunOfGigabytesIsTwoRunsThatMakeItUp) {
  constexpr std::uint64_t kRun = 0xCC12C611;
  for (const CrcKind& kind : kCrcKinds) {
    Crc whole(kind.parameters);
    whole.UpdateRepeated(0xFF, kRun);
    Crc halves(kind.parameters);
    halves.UpdateRepeated(0xFF, kRun / 3);
    halves.UpdateRepeated(0xFF, kRun - kRun / 3);
    EXPECT_EQ(whole.Value(), halves.Value()) << std::string(kind.name.begin(), kind.name.end());
  }
}

// On a processor with SSE4.2 the fast path of crc32c is the instruction, and
// only crc32c takes it.
TEST(Crc, TheInstructionIsTakenForCrc32cWhereTheProcessorHasIt) {
#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
  if (!CpuHasSse42()) GTEST_SKIP() << "no SSE4.2 here";
  for (const CrcKind& kind : kCrcKinds) {
    EXPECT_EQ(Crc(kind.parameters).UsesCrc32Instruction(), kind.name == u"crc32c");
    EXPECT_FALSE(Crc(kind.parameters, CrcPath::portable).UsesCrc32Instruction());
  }
#else
  GTEST_SKIP() << "no crc32 instruction on this processor family";
#endif
}

// Where the processor multiplies without carries, the fast path of the
// other reflected 32-bit CRC (crc32) folds, and no other kind does.
TEST(Crc, CrcThirtyTwoFoldsWhereTheProcessorMultipliesWithoutCarries) {
#if defined(WEXAL_HAS_CARRYLESS_MULTIPLY)
  if (!CpuHasPclmul()) GTEST_SKIP() << "no PCLMULQDQ here";
  for (const CrcKind& kind : kCrcKinds) {
    const bool instruction = Crc(kind.parameters).UsesCrc32Instruction();
    EXPECT_EQ(Crc(kind.parameters).Folds(), kind.name == u"crc32" || (kind.name == u"crc32c" && !instruction));
    EXPECT_FALSE(Crc(kind.parameters, CrcPath::portable).Folds());
  }
#else
  GTEST_SKIP() << "no carry-less multiply on this processor family";
#endif
}

}  // namespace
