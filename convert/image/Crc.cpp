#include "convert/image/Crc.h"

#include <algorithm>
#include <array>

#include "framework/Cpu.h"

#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
#include <nmmintrin.h>
#endif

namespace {

constexpr std::uint32_t kCrc32cPoly = 0x1EDC6F41;

std::uint32_t Reflect(std::uint32_t value, unsigned bits) {
  std::uint32_t reflected = 0;
  for (unsigned bit = 0; bit < bits; ++bit) {
    reflected = (reflected << 1) | (value & 1U);
    value >>= 1;
  }
  return reflected;
}

std::uint32_t LowBits(std::uint32_t value, unsigned bits) {
  return bits >= 32 ? value : value & ((std::uint32_t{1} << bits) - 1);
}

std::uint32_t LoadLittleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

std::uint32_t LoadBigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
         std::uint32_t{bytes[3]};
}

#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
// CRC-32C's register (reflected, as the tables keep it) after bytes.
WEXAL_TARGET_SSE42 std::uint32_t Crc32cInstruction(std::uint32_t crc, const std::uint8_t* bytes, size_t size) {
  for (; size > 0 && reinterpret_cast<std::uintptr_t>(bytes) % 8 != 0; --size) crc = _mm_crc32_u8(crc, *bytes++);
#if defined(__x86_64__)
  std::uint64_t crc64 = crc;
  for (; size >= 8; size -= 8, bytes += 8) {
    std::uint64_t word;
    __builtin_memcpy(&word, bytes, 8);
    crc64 = _mm_crc32_u64(crc64, word);
  }
  crc = static_cast<std::uint32_t>(crc64);
#else
  for (; size >= 4; size -= 4, bytes += 4) {
    std::uint32_t word;
    __builtin_memcpy(&word, bytes, 4);
    crc = _mm_crc32_u32(crc, word);
  }
#endif
  for (; size > 0; --size) crc = _mm_crc32_u8(crc, *bytes++);
  return crc;
}
#endif

}  // namespace

const CrcKind* CrcNamed(std::u16string_view name) {
  const auto found =
      std::find_if(std::begin(kCrcKinds), std::end(kCrcKinds), [name](const CrcKind& kind) { return kind.name == name; });
  return found == std::end(kCrcKinds) ? nullptr : found;
}

std::u16string_view CrcNames() {
  static const std::u16string names = [] {
    std::u16string joined;
    for (const CrcKind& kind : kCrcKinds) {
      if (!joined.empty()) joined += u", ";
      joined += kind.name;
    }
    return joined;
  }();
  return names;
}

Crc::Crc(const CrcParameters& parameters, CrcPath path) : parameters_(parameters) {
  const unsigned width = parameters.width;
  std::array<std::uint32_t, 256>& first = tables_[0];
  if (parameters.reflectIn) {
    const std::uint32_t poly = Reflect(parameters.poly, width);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      std::uint32_t crc = byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1U) != 0 ? (crc >> 1) ^ poly : crc >> 1;
      first[byte] = crc;
    }
    for (size_t table = 1; table < tables_.size(); ++table) {
      for (size_t byte = 0; byte < 256; ++byte) {
        const std::uint32_t before = tables_[table - 1][byte];
        tables_[table][byte] = (before >> 8) ^ first[before & 0xFF];
      }
    }
    register_ = Reflect(parameters.init, width);
  } else {
    const std::uint32_t poly = parameters.poly << (32 - width);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      std::uint32_t crc = byte << 24;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ poly : crc << 1;
      first[byte] = crc;
    }
    for (size_t table = 1; table < tables_.size(); ++table) {
      for (size_t byte = 0; byte < 256; ++byte) {
        const std::uint32_t before = tables_[table - 1][byte];
        tables_[table][byte] = (before << 8) ^ first[before >> 24];
      }
    }
    register_ = parameters.init << (32 - width);
  }
#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
  instruction_ = path == CrcPath::fastest && width == 32 && parameters.poly == kCrc32cPoly &&
                 parameters.reflectIn && CpuHasSse42();
#else
  (void)path;
  (void)kCrc32cPoly;
#endif
}

void Crc::Update(const std::uint8_t* bytes, size_t size) {
#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
  if (instruction_) {
    register_ = Crc32cInstruction(register_, bytes, size);
    return;
  }
#endif
  if (parameters_.reflectIn) {
    UpdateReflected(bytes, size);
  } else {
    UpdateForward(bytes, size);
  }
}

namespace {

// A map of the register that is affine over GF(2): x -> A x + c, A given by
// the images of the register's 32 bits. What a run of bytes does to a CRC's
// register is such a map.
struct AffineMap {
  std::array<std::uint32_t, 32> columns{};
  std::uint32_t constant = 0;

  std::uint32_t Apply(std::uint32_t x) const {
    std::uint32_t y = constant;
    for (unsigned bit = 0; x != 0; ++bit, x >>= 1) {
      if ((x & 1) != 0) y ^= columns[bit];
    }
    return y;
  }
  // This map, then itself again.
  AffineMap Twice() const {
    AffineMap twice;
    for (unsigned bit = 0; bit < 32; ++bit) twice.columns[bit] = Apply(columns[bit]) ^ constant;
    twice.constant = Apply(constant);
    return twice;
  }
};

// Below this many bytes a run is fed to the tables as it is.
constexpr std::uint64_t kRunByDoubling = 1 << 16;

}  // namespace

// A long run in as many steps as count has bits: the map of one block of
// the byte, found from the register's 32 bits, doubled again and again, and
// applied for each bit of count / block that is set.
void Crc::UpdateRepeated(std::uint8_t byte, std::uint64_t count) {
  std::uint8_t block[4096];
  std::fill(std::begin(block), std::end(block), byte);
  const auto feed = [&](std::uint64_t bytes) {
    for (; bytes > 0;) {
      const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(bytes, sizeof block));
      Update(block, piece);
      bytes -= piece;
    }
  };
  if (count < kRunByDoubling) {
    feed(count);
    return;
  }
  const std::uint32_t start = register_;
  AffineMap map;
  register_ = 0;
  Update(block, sizeof block);
  map.constant = register_;
  for (unsigned bit = 0; bit < 32; ++bit) {
    register_ = std::uint32_t{1} << bit;
    Update(block, sizeof block);
    map.columns[bit] = register_ ^ map.constant;
  }
  register_ = start;
  for (std::uint64_t blocks = count / sizeof block; blocks != 0; blocks >>= 1, map = map.Twice()) {
    if ((blocks & 1) != 0) register_ = map.Apply(register_);
  }
  feed(count % sizeof block);
}

std::uint32_t Crc::Value() const {
  const unsigned width = parameters_.width;
  std::uint32_t value = parameters_.reflectIn ? register_ : register_ >> (32 - width);
  if (parameters_.reflectIn != parameters_.reflectOut) value = Reflect(value, width);
  return LowBits(value ^ parameters_.xorOut, width);
}

// Least significant bit first: the register's low byte meets the next byte.
void Crc::UpdateReflected(const std::uint8_t* bytes, size_t size) {
  const auto& t = tables_;
  std::uint32_t crc = register_;
  for (; size >= 16; size -= 16, bytes += 16) {
    const std::uint32_t a = crc ^ LoadLittleEndian32(bytes);
    crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][bytes[4]] ^ t[10][bytes[5]] ^ t[9][bytes[6]] ^ t[8][bytes[7]] ^ t[7][bytes[8]] ^
          t[6][bytes[9]] ^ t[5][bytes[10]] ^ t[4][bytes[11]] ^ t[3][bytes[12]] ^ t[2][bytes[13]] ^
          t[1][bytes[14]] ^ t[0][bytes[15]];
  }
  for (; size > 0; --size) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  register_ = crc;
}

// Most significant bit first: the register's high byte meets the next byte.
void Crc::UpdateForward(const std::uint8_t* bytes, size_t size) {
  const auto& t = tables_;
  std::uint32_t crc = register_;
  for (; size >= 16; size -= 16, bytes += 16) {
    const std::uint32_t a = crc ^ LoadBigEndian32(bytes);
    crc = t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF] ^ t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF] ^
          t[11][bytes[4]] ^ t[10][bytes[5]] ^ t[9][bytes[6]] ^ t[8][bytes[7]] ^ t[7][bytes[8]] ^
          t[6][bytes[9]] ^ t[5][bytes[10]] ^ t[4][bytes[11]] ^ t[3][bytes[12]] ^ t[2][bytes[13]] ^
          t[1][bytes[14]] ^ t[0][bytes[15]];
  }
  for (; size > 0; --size) crc = t[0][(crc >> 24) ^ *bytes++] ^ (crc << 8);
  register_ = crc;
}
