#pragma once
// CRCs of the public catalogue, by the names wexal-convert gives them: one
// table-driven implementation with the catalogue's parameters (width,
// polynomial, initial value, bits reflected in and out, final xor).
//
// The portable path reads 16 bytes a step (slicing by 16); for CRC-32C the
// processor's crc32 instruction is taken where it has one, and for the
// other reflected 32-bit CRCs (CRC-32) long runs are folded 64 bytes a step
// by carry-less multiplies where it has those, chosen at run time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct CrcParameters {
  unsigned width = 32;  // bits: 16 or 32 (any multiple of 8 from 8 to 32 works)
  std::uint32_t poly = 0;
  std::uint32_t init = 0;
  bool reflectIn = false;
  bool reflectOut = false;
  std::uint32_t xorOut = 0;

  unsigned Bytes() const { return width / 8; }
};

struct CrcKind {
  std::u16string_view name;            // as --crc takes it
  std::u16string_view catalogueName;   // in the public CRC catalogue
  CrcParameters parameters;
  std::uint32_t check;                 // the CRC of the nine bytes "123456789"
};

inline constexpr CrcKind kCrcKinds[] = {
    {u"crc32", u"CRC-32/ISO-HDLC", {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xCBF43926},
    {u"crc32c", u"CRC-32/ISCSI", {32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xE3069283},
    {u"crc32-mpeg2", u"CRC-32/MPEG-2", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0x00000000}, 0x0376E6E7},
    {u"crc16-ccitt", u"CRC-16/IBM-3740", {16, 0x1021, 0xFFFF, false, false, 0x0000}, 0x29B1},
    {u"crc16-xmodem", u"CRC-16/XMODEM", {16, 0x1021, 0x0000, false, false, 0x0000}, 0x31C3},
    {u"crc16-modbus", u"CRC-16/MODBUS", {16, 0x8005, 0xFFFF, true, true, 0x0000}, 0x4B37},
    {u"crc16-arc", u"CRC-16/ARC", {16, 0x8005, 0x0000, true, true, 0x0000}, 0xBB3D},
    {u"crc16-kermit", u"CRC-16/KERMIT", {16, 0x1021, 0x0000, true, true, 0x0000}, 0x2189},
};

// The kind of a --crc name (exact, lower case), or nullptr.
const CrcKind* CrcNamed(std::u16string_view name);

// "crc32, crc32c, ..." : the names, for messages and the usage text.
std::u16string_view CrcNames();

enum class CrcPath : std::uint8_t {
  fastest,   // the crc32 instruction or the folding where they compute this CRC and the processor has them
  portable,  // the tables alone
};

// What a CRC's updates read, made from its width, polynomial and reflection
// alone: the tables of slicing by 16 and the folding's multipliers.
struct CrcTables {
  std::array<std::array<std::uint32_t, 256>, 16> slices{};
  // x^(512 + 32), x^(512 - 32), x^(128 + 32) and x^(128 - 32) modulo the
  // polynomial, reflected, one bit up (for a reflected 32-bit CRC).
  std::array<std::uint64_t, 4> foldBy{};
};

// A CRC computed over bytes fed in order. The tables of the catalogue's
// kinds are made once, on the first CRC taken, and shared (as a static is,
// safely between threads); a CRC of parameters outside the catalogue makes
// its own (16 KiB, allocated). Otherwise does not allocate.
class Crc {
 public:
  explicit Crc(const CrcParameters& parameters, CrcPath path = CrcPath::fastest);

  void Update(const std::uint8_t* bytes, size_t size);
  // As Update with count copies of byte.
  void UpdateRepeated(std::uint8_t byte, std::uint64_t count);

  // The CRC of the bytes so far, in the low Bytes() bytes.
  std::uint32_t Value() const;

  // True when Update runs the processor's crc32 instruction.
  bool UsesCrc32Instruction() const { return instruction_; }
  // True when Update folds long runs by carry-less multiplies.
  bool Folds() const { return folds_; }

 private:
  void UpdateReflected(const std::uint8_t* bytes, size_t size);
  void UpdateForward(const std::uint8_t* bytes, size_t size);

  CrcParameters parameters_;
  bool instruction_ = false;
  bool folds_ = false;
  // Reflected CRCs keep the register in its low bits, reflected; the others
  // keep it in the high bits.
  std::uint32_t register_ = 0;
  std::unique_ptr<const CrcTables> own_;  // for parameters outside the catalogue
  const CrcTables* tables_ = nullptr;
};
