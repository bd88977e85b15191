#include "convert/image/Crc.h"

#include <algorithm>
#include <array>

#include "framework/Cpu.h"

#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
#include <nmmintrin.h>
#endif
#if defined(WEXAL_HAS_CARRYLESS_MULTIPLY)
#include <wmmintrin.h>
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

// x^exponent modulo the polynomial x^32 + poly (poly's bit i the
// coefficient of x^i).
std::uint32_t PowerOfXModulo(std::uint32_t poly, unsigned exponent) {
  std::uint32_t value = 1;
  for (unsigned i = 0; i < exponent; ++i) value = (value & 0x80000000U) != 0 ? (value << 1) ^ poly : value << 1;
  return value;
}

// Below this many bytes a reflected 32-bit CRC is taken by the tables alone.
constexpr size_t kFoldFrom = 256;

#if defined(WEXAL_HAS_CARRYLESS_MULTIPLY)

// 16 bytes folded onto the 16 that lie distance bytes after them: the low
// half times by[0], the high half times by[1], the products' sum added to
// next. by[0] and by[1] are x^(8 distance + 32) and x^(8 distance - 32)
// modulo the polynomial, reflected and one bit up.
WEXAL_TARGET_PCLMUL inline __m128i FoldOnto(__m128i folded, __m128i by, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(folded, by, 0x00), _mm_clmulepi64_si128(folded, by, 0x11)),
                       next);
}

WEXAL_TARGET_PCLMUL inline __m128i Load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A reflected 32-bit CRC over the first bytes of bytes (size at least 64),
// 64 bytes a step in four lanes of 16, then the lanes and the 16-byte steps
// left folded into one: returns how many bytes it took; into the 16 bytes
// of residue goes a message whose CRC from a register of 0 is the CRC of
// those bytes from register crc (the tables take it from there).
WEXAL_TARGET_PCLMUL size_t FoldReflected32(std::uint32_t crc, const std::uint8_t* bytes, size_t size,
                                           const std::array<std::uint64_t, 4>& foldBy, std::uint8_t* residue) {
  const __m128i by64 = _mm_set_epi64x(static_cast<long long>(foldBy[1]), static_cast<long long>(foldBy[0]));
  const __m128i by16 = _mm_set_epi64x(static_cast<long long>(foldBy[3]), static_cast<long long>(foldBy[2]));
  __m128i lane0 = _mm_xor_si128(Load16(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i lane1 = Load16(bytes + 16);
  __m128i lane2 = Load16(bytes + 32);
  __m128i lane3 = Load16(bytes + 48);
  size_t at = 64;
  for (; size - at >= 64; at += 64) {
    lane0 = FoldOnto(lane0, by64, Load16(bytes + at));
    lane1 = FoldOnto(lane1, by64, Load16(bytes + at + 16));
    lane2 = FoldOnto(lane2, by64, Load16(bytes + at + 32));
    lane3 = FoldOnto(lane3, by64, Load16(bytes + at + 48));
  }
  __m128i folded = FoldOnto(lane0, by16, lane1);
  folded = FoldOnto(folded, by16, lane2);
  folded = FoldOnto(folded, by16, lane3);
  for (; size - at >= 16; at += 16) folded = FoldOnto(folded, by16, Load16(bytes + at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(residue), folded);
  return at;
}

#endif

// The tables of parameters: those of the register's first byte, then of
// each byte that follows it.
CrcTables MakeTables(const CrcParameters& parameters) {
  const unsigned width = parameters.width;
  CrcTables made;
  auto& tables = made.slices;
  std::array<std::uint32_t, 256>& first = tables[0];
  if (parameters.reflectIn) {
    const std::uint32_t poly = Reflect(parameters.poly, width);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      std::uint32_t crc = byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1U) != 0 ? (crc >> 1) ^ poly : crc >> 1;
      first[byte] = crc;
    }
    for (size_t table = 1; table < tables.size(); ++table) {
      for (size_t byte = 0; byte < 256; ++byte) {
        const std::uint32_t before = tables[table - 1][byte];
        tables[table][byte] = (before >> 8) ^ first[before & 0xFF];
      }
    }
    if (width == 32) {
      const unsigned exponents[4] = {512 + 32, 512 - 32, 128 + 32, 128 - 32};
      for (size_t i = 0; i < made.foldBy.size(); ++i) {
        made.foldBy[i] = std::uint64_t{Reflect(PowerOfXModulo(parameters.poly, exponents[i]), 32)} << 1;
      }
    }
  } else {
    const std::uint32_t poly = parameters.poly << (32 - width);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      std::uint32_t crc = byte << 24;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ poly : crc << 1;
      first[byte] = crc;
    }
    for (size_t table = 1; table < tables.size(); ++table) {
      for (size_t byte = 0; byte < 256; ++byte) {
        const std::uint32_t before = tables[table - 1][byte];
        tables[table][byte] = (before << 8) ^ first[before >> 24];
      }
    }
  }
  return made;
}

constexpr size_t kKinds = std::size(kCrcKinds);

// The tables for parameters when a kind of the catalogue has the same ones
// (the same width, polynomial and reflection), or nullptr: every kind's are
// made together on the first call (128 KiB, a few tens of microseconds) and
// kept for the program's life.
const CrcTables* CatalogueTables(const CrcParameters& parameters) {
  static const std::unique_ptr<const std::array<CrcTables, kKinds>> all = [] {
    auto made = std::make_unique<std::array<CrcTables, kKinds>>();
    for (size_t kind = 0; kind < kKinds; ++kind) (*made)[kind] = MakeTables(kCrcKinds[kind].parameters);
    return std::unique_ptr<const std::array<CrcTables, kKinds>>(std::move(made));
  }();
  for (size_t kind = 0; kind < kKinds; ++kind) {
    const CrcParameters& known = kCrcKinds[kind].parameters;
    if (known.width == parameters.width && known.poly == parameters.poly && known.reflectIn == parameters.reflectIn) {
      return &(*all)[kind];
    }
  }
  return nullptr;
}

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
  tables_ = CatalogueTables(parameters);
  if (tables_ == nullptr) {
    own_ = std::make_unique<const CrcTables>(MakeTables(parameters));
    tables_ = own_.get();
  }
  register_ = parameters.reflectIn ? Reflect(parameters.init, width) : parameters.init << (32 - width);
#if defined(WEXAL_HAS_CRC32_INSTRUCTION)
  instruction_ = path == CrcPath::fastest && width == 32 && parameters.poly == kCrc32cPoly &&
                 parameters.reflectIn && CpuHasSse42();
#else
  (void)kCrc32cPoly;
#endif
#if defined(WEXAL_HAS_CARRYLESS_MULTIPLY)
  folds_ = path == CrcPath::fastest && !instruction_ && width == 32 && parameters.reflectIn && CpuHasPclmul();
#endif
  (void)path;
  (void)kFoldFrom;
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
  if (count == 0) return;
  std::uint8_t block[4096];  // as much of it filled as is fed
  std::fill(block, block + static_cast<size_t>(std::min<std::uint64_t>(count, sizeof block)), byte);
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
  const auto& t = tables_->slices;
  std::uint32_t crc = register_;
  const auto sixteen = [&t](std::uint32_t from, const std::uint8_t* at) {
    const std::uint32_t a = from ^ LoadLittleEndian32(at);
    return t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][at[4]] ^
           t[10][at[5]] ^ t[9][at[6]] ^ t[8][at[7]] ^ t[7][at[8]] ^ t[6][at[9]] ^ t[5][at[10]] ^ t[4][at[11]] ^
           t[3][at[12]] ^ t[2][at[13]] ^ t[1][at[14]] ^ t[0][at[15]];
  };
#if defined(WEXAL_HAS_CARRYLESS_MULTIPLY)
  if (folds_ && size >= kFoldFrom) {
    std::uint8_t residue[16];
    const size_t folded = FoldReflected32(crc, bytes, size, tables_->foldBy, residue);
    crc = sixteen(0, residue);
    bytes += folded;
    size -= folded;
  }
#endif
  for (; size >= 16; size -= 16, bytes += 16) crc = sixteen(crc, bytes);
  for (; size > 0; --size) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  register_ = crc;
}

// Most significant bit first: the register's high byte meets the next byte.
void Crc::UpdateForward(const std::uint8_t* bytes, size_t size) {
  const auto& t = tables_->slices;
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
