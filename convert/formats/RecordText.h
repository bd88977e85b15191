#pragma once
// What the record formats (ihex, srec, quartus-hex) share: data bytes as hex
// digits with their sum, the S-record checksum (the Intel HEX one is in
// RecordRules.h), the Intel HEX record, and the cutting of an image's bytes
// into records.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "convert/image/ByteImage.h"
#include "convert/records/HexDigits.h"
#include "convert/records/HexRuns.h"
#include "convert/records/RecordRules.h"
#include "convert/words/OutputLine.h"
#include "framework/Cpu.h"

// Writes the upper-case hex digits of count bytes; adds the bytes to sum;
// returns the end.
inline char* FormatDataBytesPortable(const std::uint8_t* bytes, size_t count, unsigned& sum, char* out) {
  for (size_t i = 0; i < count; ++i) {
    out = FormatHexByte(bytes[i], out);
    sum += bytes[i];
  }
  return out;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// FormatDataBytesPortable sixteen bytes at a time.
WEXAL_TARGET_SSE2 inline char* FormatDataBytesSse2(const std::uint8_t* bytes, size_t count, unsigned& sum,
                                                   char* out) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i first;
    __m128i last;
    HexDigitsOfBytesSse2(block, first, last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), last);
    out += 32;
    const __m128i halves = _mm_sad_epu8(block, _mm_setzero_si128());
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
  }
  return FormatDataBytesPortable(bytes + i, count - i, sum, out);
}

#endif

inline char* FormatDataBytes(const std::uint8_t* bytes, size_t count, unsigned& sum, char* out) {
  return WEXAL_PICK_SSE2(FormatDataBytesSse2(bytes, count, sum, out),
                         FormatDataBytesPortable(bytes, count, sum, out));
}

// The checksum of an S-record whose count, address and data bytes sum to
// sum: the ones' complement of the sum's low byte.
inline std::uint8_t SrecChecksum(unsigned sum) { return static_cast<std::uint8_t>(~sum & 0xFF); }

// Writes the low bytes bytes of value (at most 8), most significant
// first; adds them to sum; returns the end.
inline char* FormatAddressBytes(std::uint64_t value, unsigned bytes, unsigned& sum, char* out) {
  for (unsigned i = bytes; i-- > 0;) {
    const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
    out = FormatHexByte(byte, out);
    sum += byte;
  }
  return out;
}

// The longest text of an Intel HEX record of dataBytes data bytes: ":",
// count, address and type, data, checksum, CR LF.
constexpr size_t IntelRecordText(size_t dataBytes) { return 1 + 8 + 2 * dataBytes + 2 + 2; }

inline constexpr std::string_view kIntelEndOfFile = ":00000001FF\r\n";

// Writes the Intel HEX record of type with count data bytes at address (16
// bits); returns the end.
inline char* FormatIntelRecord(std::uint8_t type, std::uint16_t address, const std::uint8_t* bytes, size_t count,
                               char* out) {
  const auto size = static_cast<std::uint8_t>(count);
  *out++ = ':';
  out = FormatHexByte(size, out);
  unsigned sum = size + type;
  out = FormatAddressBytes(address, 2, sum, out);
  out = FormatHexByte(type, out);
  out = FormatDataBytes(bytes, count, sum, out);
  return AppendLineEnd(FormatHexByte(ChecksumOf(sum), out));
}

// Writes the S-record of type with an address of addressBytes bytes and
// count data bytes; returns the end.
inline char* FormatSrecRecord(char type, unsigned addressBytes, std::uint64_t address, const std::uint8_t* bytes,
                              size_t count, char* out) {
  const auto size = static_cast<std::uint8_t>(addressBytes + count + 1);
  *out++ = 'S';
  *out++ = type;
  out = FormatHexByte(size, out);
  unsigned sum = size;
  out = FormatAddressBytes(address, addressBytes, sum, out);
  out = FormatDataBytes(bytes, count, sum, out);
  return AppendLineEnd(FormatHexByte(SrecChecksum(sum), out));
}

// Writes the address record (02 or 04, as type says) with the 16-bit value;
// returns the end.
inline char* FormatIntelAddressRecord(std::uint8_t type, std::uint64_t value, char* out) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return FormatIntelRecord(type, 0, bytes, 2, out);
}

// --- Records of 16 data bytes, many at a time ---------------------------
// The commonest record, the default length, in one fixed line: its lead
// (":10" or "S1" to "S3" and the count), the address, for Intel HEX the type
// 00, the 32 data digits, the checksum and CR LF, the same text as
// FormatIntelRecord and FormatSrecRecord write.

// Which record FormatRecords16 writes: Intel HEX with 16-bit addresses, or
// an S-record with addresses of kAddressBytes (2 to 4) bytes.
enum class Record16 : std::uint8_t { intel, s1, s2, s3 };

// The address bytes of a record of shape.
constexpr unsigned AddressBytesOf(Record16 shape) {
  return shape == Record16::intel ? 2 : static_cast<unsigned>(shape) + 1;
}

// The length of a line of shape: the lead (3 or 4), the address digits, the
// type's two for Intel HEX, 32 data digits, the checksum's two, CR LF.
constexpr size_t Record16Text(Record16 shape) {
  return (shape == Record16::intel ? 3 + 2 : 4) + 2 * AddressBytesOf(shape) + 32 + 2 + 2;
}

#if defined(WEXAL_HAS_SSSE3_KERNELS)

// Writes records records of shape of 16 bytes each, from bytes, the first
// at address, each at 16 past the one before; returns the end. The
// addresses must all have AddressBytesOf(shape) bytes (for Intel HEX: in
// one 64 KiB block, address its low 16 bits). Each nibble's digit looked up
// by a byte shuffle, the data's sum by psadbw, the address's and checksum's
// digits from the table of pairs.
template <Record16 kShape>
WEXAL_TARGET_SSSE3 char* FormatRecords16Ssse3(std::uint32_t address, const std::uint8_t* bytes, size_t records,
                                              char* out) {
  constexpr bool kIntel = kShape == Record16::intel;
  constexpr unsigned kAddressBytes = AddressBytesOf(kShape);
  constexpr unsigned kCount = kIntel ? 16 : kAddressBytes + 16 + 1;
  constexpr size_t kAddressAt = kIntel ? 3 : 4;
  constexpr size_t kDataAt = kAddressAt + 2 * kAddressBytes + (kIntel ? 2 : 0);
  constexpr size_t kLine = Record16Text(kShape);
  // The lead: ":10" (its fourth byte overwritten by the address), or "S",
  // the type and the count's digits.
  const std::uint32_t lead =
      kIntel ? std::uint32_t{':'} | std::uint32_t{'1'} << 8 | std::uint32_t{'0'} << 16
             : std::uint32_t{'S'} | std::uint32_t('0' + kAddressBytes - 1) << 8 |
                   std::uint32_t(static_cast<unsigned char>(kUpperHexPairs[kCount][0])) << 16 |
                   std::uint32_t(static_cast<unsigned char>(kUpperHexPairs[kCount][1])) << 24;
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i hexDigits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  for (size_t k = 0; k < records; ++k, bytes += 16, address += 16, out += kLine) {
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i high = _mm_shuffle_epi8(hexDigits, _mm_and_si128(_mm_srli_epi16(data, 4), lowNibble));
    const __m128i low = _mm_shuffle_epi8(hexDigits, _mm_and_si128(data, lowNibble));
    const __m128i halves = _mm_sad_epu8(data, _mm_setzero_si128());
    std::memcpy(out, &lead, 4);
    unsigned sum = kCount + static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    for (unsigned i = 0; i < kAddressBytes; ++i) {
      const auto byte = static_cast<std::uint8_t>(address >> (8 * (kAddressBytes - 1 - i)));
      std::memcpy(out + kAddressAt + 2 * i, kUpperHexPairs[byte].data(), 2);
      sum += byte;
    }
    if constexpr (kIntel) {
      out[kDataAt - 2] = '0';
      out[kDataAt - 1] = '0';
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kDataAt), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kDataAt + 16), _mm_unpackhi_epi8(high, low));
    const std::uint8_t checksum = kIntel ? ChecksumOf(sum) : SrecChecksum(sum);
    std::memcpy(out + kDataAt + 32, kUpperHexPairs[checksum].data(), 2);
    AppendLineEnd(out + kDataAt + 34);
  }
  return out;
}

#endif

// FormatRecords16Ssse3 by FormatIntelRecord or FormatSrecRecord, a record
// at a time, with the length fixed when compiled.
template <Record16 kShape>
char* FormatRecords16Portable(std::uint32_t address, const std::uint8_t* bytes, size_t records, char* out) {
  constexpr unsigned kAddressBytes = AddressBytesOf(kShape);
  for (size_t k = 0; k < records; ++k, bytes += 16, address += 16) {
    if constexpr (kShape == Record16::intel) {
      out = FormatIntelRecord(0x00, static_cast<std::uint16_t>(address), bytes, 16, out);
    } else {
      out = FormatSrecRecord(static_cast<char>('0' + kAddressBytes - 1), kAddressBytes, address, bytes, 16, out);
    }
  }
  return out;
}

// FormatRecords16Ssse3 where the processor runs it, else
// FormatRecords16Portable: the same text.
template <Record16 kShape>
char* FormatRecords16(std::uint32_t address, const std::uint8_t* bytes, size_t records, char* out) {
  return WEXAL_PICK_SSSE3(FormatRecords16Ssse3<kShape>(address, bytes, records, out),
                          FormatRecords16Portable<kShape>(address, bytes, records, out));
}

// Calls write(address, bytes, batch) for records records of count bytes
// each from address on, kBatch records at most at a time.
template <size_t kBatch, class Write>
void InBatches(std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t records, Write&& write) {
  for (size_t done = 0; done < records;) {
    const size_t batch = std::min(records - done, kBatch);
    write(address, bytes, batch);
    address += batch * count;
    bytes += batch * count;
    done += batch;
  }
}

// Cuts the bytes of an image from byte address offset on into records of
// at most recordBytes (1 to 255) bytes each, in ascending address order, and
// calls emit(address, bytes, count, records) for records consecutive
// records of count bytes each (most often many of recordBytes straight from
// a run, sometimes one shorter), address counted from offset. A record never
// spans a gap, nor, when blockBytes is not 0, a multiple of blockBytes (a
// power of two), and the records of one call lie in one such block; runs
// that meet are one, also across the parts of an image taken one after
// another. No byte of an image is below offset.
template <class Emit>
class RecordCutter {
 public:
  RecordCutter(std::uint64_t offset, unsigned recordBytes, std::uint64_t blockBytes, Emit emit)
      : offset_(offset), recordBytes_(recordBytes), blockBytes_(blockBytes), emit_(std::move(emit)) {}

  // A finished image, or a part of one above the parts taken before.
  void Take(const ByteImage& image) {
    image.ForEachRun(
        [this](std::uint64_t start, const std::uint8_t* bytes, size_t size) { TakeRun(start, bytes, size); });
  }

  // Emits the record held for the next run.
  void Finish() {
    if (pendingSize_ > 0) emit_(pendingAt_, static_cast<const std::uint8_t*>(pending_), pendingSize_, size_t{1});
    pendingSize_ = 0;
  }

 private:
  // The bytes from at up to the next multiple of blockBytes.
  std::uint64_t InBlock(std::uint64_t at) const {
    return blockBytes_ == 0 ? UINT64_MAX : blockBytes_ - (at & (blockBytes_ - 1));
  }

  void TakeRun(std::uint64_t start, const std::uint8_t* bytes, size_t size) {
    std::uint64_t at = start - offset_;
    if (pendingSize_ > 0 && at != pendingAt_ + pendingSize_) Finish();
    while (size > 0) {
      const std::uint64_t blockRoom = InBlock(at);
      // The bytes the record that holds at can still take.
      const auto room = static_cast<size_t>(std::min<std::uint64_t>(recordBytes_ - pendingSize_, blockRoom));
      if (pendingSize_ == 0 && room == recordBytes_ && size >= recordBytes_) {
        // Whole records straight from the run.
        const auto records = static_cast<size_t>(std::min<std::uint64_t>(size, blockRoom) / recordBytes_);
        emit_(at, bytes, size_t{recordBytes_}, records);
        at += records * recordBytes_;
        bytes += records * recordBytes_;
        size -= records * recordBytes_;
        continue;
      }
      // A record shorter than recordBytes (at a block's end) or one that the
      // next run may go on with.
      const size_t take = std::min(room, size);
      if (pendingSize_ == 0) pendingAt_ = at;
      std::memcpy(pending_ + pendingSize_, bytes, take);
      pendingSize_ += take;
      if (take == room) Finish();
      at += take;
      bytes += take;
      size -= take;
    }
  }

  std::uint64_t offset_;
  unsigned recordBytes_;
  std::uint64_t blockBytes_;
  Emit emit_;
  std::uint8_t pending_[255];  // a record that the next run may go on with
  size_t pendingSize_ = 0;
  std::uint64_t pendingAt_ = 0;
};

// RecordCutter over the whole of image.
template <class Emit>
void ForEachRecord(const ByteImage& image, std::uint64_t offset, unsigned recordBytes, std::uint64_t blockBytes,
                   Emit&& emit) {
  RecordCutter<Emit&> cutter(offset, recordBytes, blockBytes, emit);
  cutter.Take(image);
  cutter.Finish();
}
