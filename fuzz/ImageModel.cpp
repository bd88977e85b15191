#include "fuzz/ImageModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Format = ImageModelRequest::Format;

// --- Reading: whole lines, as text mode reads them ---------------------------

// The lines of input: 0x1A ends it; LF or CR LF ends a line; a line whose
// first byte is 0x00 ends it; a later 0x00 ends its line's text. Views of
// input.
std::vector<std::string_view> Lines(std::string_view input) {
  input = input.substr(0, input.find('\x1A'));
  std::vector<std::string_view> lines;
  while (!input.empty()) {
    const size_t lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    input = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '\0') break;
    lines.push_back(line.substr(0, line.find('\0')));
  }
  return lines;
}

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

unsigned ByteAt(std::string_view digits, size_t i) {
  return static_cast<unsigned>(Nibble(digits[2 * i]) * 16 + Nibble(digits[2 * i + 1]));
}

std::string Hex(std::uint64_t value, int digits) {
  std::string text;  // from the lowest digit up
  do {
    text += "0123456789ABCDEF"[value % 16];
    value /= 16;
  } while (value != 0 || static_cast<int>(text.size()) < digits);
  return {text.rbegin(), text.rend()};
}

std::string At(size_t line, size_t column, const std::string& text) {
  return std::to_string(line) + ":" + std::to_string(column) + ": " + text;
}

// --- The strict checks, in their order ---------------------------------------

struct Checked {
  std::string problem;
  unsigned count = 0, address = 0, type = 0;
  std::array<std::uint8_t, 255> data{};  // count of them
};

Checked Failed(std::string problem) {
  Checked record;
  record.problem = std::move(problem);
  return record;
}

Checked Check(std::string_view text, size_t line) {
  Checked record;
  if (text.empty()) return Failed(At(line, 1, "empty line"));
  if (text[0] != ':') return Failed(At(line, 1, "record does not start with ':'"));
  if (text.size() > 1 && text[1] == ':') return Failed(At(line, 2, "not a hex digit"));
  const std::string_view digits = text.substr(1);
  // The longest record has 520 digits; of a longer line nothing after them
  // is looked at: it cannot be a record.
  for (size_t i = 0; i < digits.size() && i < 520; ++i) {
    if (Nibble(digits[i]) < 0) return Failed(At(line, i + 2, "not a hex digit"));
  }
  if (digits.size() < 10) return Failed(At(line, digits.size() + 2, "record too short"));
  record.count = ByteAt(digits, 0);
  if (digits.size() != 10 + 2 * record.count) return Failed(At(line, 2, "byte count does not match the record length"));
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < digits.size() / 2; ++i) sum += ByteAt(digits, i);
  const unsigned checksum = ByteAt(digits, digits.size() / 2 - 1);
  if ((sum + checksum) % 256 != 0) {
    return Failed(At(line, digits.size(), "checksum mismatch (expected " + Hex((256 - sum % 256) % 256, 2) + ")"));
  }
  record.address = ByteAt(digits, 1) * 256 + ByteAt(digits, 2);
  record.type = ByteAt(digits, 3);
  const std::string type = Hex(record.type, 2);
  if (record.type > 5) return Failed(At(line, 8, "unknown record type " + type));
  const unsigned fixedCount[] = {0, 0, 2, 4, 2, 4};
  if (record.type > 0 && record.count != fixedCount[record.type]) {
    return Failed(At(line, 2, "record type " + type + " needs a byte count of " + Hex(fixedCount[record.type], 2)));
  }
  if (record.type > 1 && record.address != 0) {
    return Failed(At(line, 4, "record type " + type + " needs the address 0000"));
  }
  for (size_t i = 0; i < record.count; ++i) record.data[i] = static_cast<std::uint8_t>(ByteAt(digits, 4 + i));
  return record;
}

// --- The image -------------------------------------------------------------

struct Byte {
  std::uint8_t value;
  size_t input;
  std::uint64_t place;  // the line, or the offset in a binary input
};
using Image = ModelMap<std::uint64_t, Byte>;

// The inputs being read: their names, which are binary, the one being read,
// and whether a later put wins. Set by ImageModelConvert for each case.
struct Reading {
  const std::vector<ImageModelInput>* inputs = nullptr;
  size_t input = 0;
  bool later = false;
  // The bounds each byte is held to as it is read (the whole image's), or
  // none when the steps crop or join the image first.
  const ImageModelRequest* bounds = nullptr;
};
Reading reading;

// A byte's place for a problem: "+0xOFFSET" in a binary input, else its line.
std::string PlaceText(size_t input, std::uint64_t place) {
  if ((*reading.inputs)[input].binaryAt) {
    char text[32];
    std::snprintf(text, sizeof text, "+0x%llX", static_cast<unsigned long long>(place));
    return text;
  }
  return std::to_string(place);
}

std::string HeldBy(const Byte& held) {
  if (held.input == reading.input && !(*reading.inputs)[held.input].binaryAt) {
    return "line " + std::to_string(held.place);
  }
  return (*reading.inputs)[held.input].name + ":" + PlaceText(held.input, held.place);
}

bool IsDense(Format format) { return format != Format::vmem && format != Format::ihex && format != Format::srec; }

// The bytes from the offset on that the format's records address, or
// UINT64_MAX: 32-bit addresses (S1 and S2 records, 16 and 24 bits, where a
// record of recordBytes needs them), 32-bit word addresses for quartus-hex.
std::uint64_t RecordReach(const ImageModelRequest& request) {
  switch (request.format) {
    case Format::ihex: return std::uint64_t{1} << 32;
    case Format::srec: return std::uint64_t{1} << (request.recordBytes > 251 ? 16 : request.recordBytes > 250 ? 24 : 32);
    case Format::quartusHex: return (std::uint64_t{1} << 32) * (request.width / 8);
    default: return UINT64_MAX;
  }
}

// The problem of a byte at address that has no place in the image, or "".
// With lanes the image holds every lane's depth and what every lane's
// records address.
std::string OutsideText(const ImageModelRequest& request, std::uint64_t address) {
  const auto byte = [address] { return "byte 0x" + Hex(address, 8); };
  if (address < request.offset) return byte() + " is below the offset 0x" + Hex(request.offset, 8);
  const std::uint64_t relative = address - request.offset;
  const std::uint64_t lanes = request.steps ? request.steps->lanes : 1;
  const std::uint64_t reach = RecordReach(request) == UINT64_MAX ? UINT64_MAX : RecordReach(request) * lanes;
  const std::optional<std::uint64_t> depth =
      request.depth ? std::optional<std::uint64_t>(*request.depth * lanes) : std::nullopt;
  const std::uint64_t otherEnd = depth                        ? *depth * (request.width / 8)
                                 : IsDense(request.format) ? std::uint64_t{256} << 20
                                                           : UINT64_MAX;
  if (reach < otherEnd && relative >= reach) {
    return byte() + " is beyond 0x" + Hex(request.offset + reach - 1, 8) +
           ", the last address the output's records can hold";
  }
  if (depth && relative / (request.width / 8) >= *depth) {
    return byte() + " is beyond the depth of " + std::to_string(*depth) + " words";
  }
  if (!depth && IsDense(request.format) && relative >= (std::uint64_t{256} << 20)) {
    return byte() + " would make the image larger than 256 MiB without --depth";
  }
  return "";
}

// The problem of putting value at address from line (or offset), or "" once
// it is put. column: where on the line, or 0 for a byte of a binary input
// (place its offset).
std::string PutAt(Image& image, const ImageModelRequest&, std::uint64_t address, std::uint8_t value,
                  std::uint64_t place, size_t column) {
  const auto where = [&] {
    return column == 0 ? PlaceText(reading.input, place) : std::to_string(place) + ":" + std::to_string(column);
  };
  if (reading.bounds) {
    const std::string outside = OutsideText(*reading.bounds, address);
    if (!outside.empty()) return where() + ": " + outside;
  }
  const auto held = image.find(address);
  if (held != image.end() && held->second.value != value && !reading.later) {
    return where() + ": byte 0x" + Hex(address, 8) + " already set to " + Hex(held->second.value, 2) + " by " +
           HeldBy(held->second);
  }
  if (held == image.end() || reading.later) image[address] = {value, reading.input, place};
  return "";
}

std::string Put(Image& image, const ImageModelRequest& request, std::uint64_t address, std::uint8_t value,
                size_t line, size_t column) {
  return PutAt(image, request, address, value, line, column);
}

// The bytes of a binary input from address on, or the problem that stops it.
std::string BuildBinary(std::string_view bytes, std::uint64_t address, const ImageModelRequest& request,
                        Image& image) {
  if (bytes.empty()) return "the file is empty";
  for (size_t k = 0; k < bytes.size(); ++k) {
    const std::string problem = PutAt(image, request, address + k, static_cast<std::uint8_t>(bytes[k]), k, 0);
    if (!problem.empty()) return problem;
  }
  return "";
}

// The image of Intel HEX lines, or the problem that stops it; a warning for
// an input that ends without an end-of-file record.
std::string BuildIntelHex(const std::vector<std::string_view>& lines, const ImageModelRequest& request, Image& image,
                  std::string& warnings) {
  std::uint64_t base = 0;
  bool segmented = false;
  bool recordSeen = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t line = i + 1;
    if (lines[i].empty()) continue;  // a blank line
    recordSeen = true;
    const Checked record = Check(lines[i], line);
    if (!record.problem.empty()) return record.problem;
    const std::uint64_t value = record.type == 2 || record.type == 4 ? record.data[0] * 256u + record.data[1] : 0;
    switch (record.type) {
      case 1: return "";
      case 2: base = value * 16, segmented = true; continue;
      case 4: base = value << 16, segmented = false; continue;
      case 3:
      case 5: continue;
    }
    for (size_t k = 0; k < record.count; ++k) {
      const std::uint64_t offset = segmented ? (record.address + k) % 0x10000 : record.address + k;
      const std::string problem = Put(image, request, base + offset, record.data[k], line, 10 + 2 * k);
      if (!problem.empty()) return problem;
    }
  }
  if (!recordSeen) return "no record in the file";
  warnings += std::to_string(lines.size() + 1) + ": warning: no end-of-file record\n";
  return "";
}

// The problem of S-record line text, or "" once its data are put.
std::string TakeSRecord(std::string_view text, size_t line, const ImageModelRequest& request, Image& image,
                        std::uint64_t& dataRecords, bool& ended) {
  if (ended) return At(line, 1, "record after the end record");
  if (text[0] != 'S') return At(line, 1, "record does not start with 'S'");
  if (text.size() < 2) return At(line, 2, "record too short");
  if (text[1] < '0' || text[1] > '9' || text[1] == '4') {
    const auto byte = static_cast<unsigned char>(text[1]);
    if (byte > 0x20 && byte < 0x7F) return At(line, 2, std::string("unknown record type S") + text[1]);
    return At(line, 2, "unknown record type: byte " + Hex(byte, 2) + " after 'S'");
  }
  const unsigned type = static_cast<unsigned>(text[1] - '0');
  const unsigned addressBytes = type == 0 || type == 1 || type == 5 || type == 9 ? 2 : type == 2 || type == 6 || type == 8 ? 3 : 4;
  // Of a line longer than the longest record, the digits past it are not looked at.
  const std::string_view digits = text.substr(2, 513);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (Nibble(digits[i]) < 0) return At(line, 3 + i, "not a hex digit");
  }
  if (digits.size() < 2 * (addressBytes + 2)) return At(line, 3 + digits.size(), "record too short");
  const unsigned count = ByteAt(digits, 0);
  if (text.size() > 514 || digits.size() != 2 * (count + 1) || count < addressBytes + 1) {
    return At(line, 3, "byte count does not match the record length");
  }
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += ByteAt(digits, i);
  if ((sum + ByteAt(digits, count)) % 256 != 0xFF) {
    return At(line, 3 + digits.size() - 2, "checksum mismatch (expected " + Hex(~sum & 0xFF, 2) + ")");
  }
  std::uint64_t address = 0;
  for (unsigned i = 1; i <= addressBytes; ++i) address = address * 256 + ByteAt(digits, i);
  if (type >= 1 && type <= 3) {
    ++dataRecords;
    for (size_t k = 0; k + addressBytes + 1 < count; ++k) {
      const auto value = static_cast<std::uint8_t>(ByteAt(digits, 1 + addressBytes + k));
      const std::string problem = Put(image, request, address + k, value, line, 5 + 2 * addressBytes + 2 * k);
      if (!problem.empty()) return problem;
    }
  } else if ((type == 5 || type == 6) && address != dataRecords) {
    return At(line, 5, "record count " + std::to_string(address) + " does not match the " +
                           std::to_string(dataRecords) + " data records before it");
  } else if (type >= 7) {
    ended = true;
  }
  return "";
}

std::string BuildSRecords(const std::vector<std::string_view>& lines, const ImageModelRequest& request, Image& image,
                          std::string& warnings) {
  std::uint64_t dataRecords = 0;
  bool ended = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::string problem = TakeSRecord(lines[i], i + 1, request, image, dataRecords, ended);
    if (!problem.empty()) return problem;
  }
  if (!ended) warnings += std::to_string(lines.size() + 1) + ": warning: no end-of-file record\n";
  return "";
}

// The image of an input's lines: Intel HEX or S-records by the first
// character of its first line that is not blank.
std::string Build(const std::vector<std::string_view>& lines, const ImageModelRequest& request, Image& image,
                  std::string& warnings) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (lines[i][0] == ':') return BuildIntelHex(lines, request, image, warnings);
    if (lines[i][0] == 'S') return BuildSRecords(lines, request, image, warnings);
    return At(i + 1, 1, "neither Intel HEX (':') nor Motorola S-records ('S'): the two formats read");
  }
  return "no record in the file";
}

// --- The words -------------------------------------------------------------

struct Word {
  bool hasData = false;
  std::uint64_t value = 0;
};

// The bytes of the words 0 to words - 1 of image, each at its place from the
// offset on, -1 where the image holds none: taken in one pass over the
// image, so that a word is read without a search.
using WordBytes = std::vector<std::int16_t>;
WordBytes BytesOfWords(const Image& image, const ImageModelRequest& request, std::uint64_t words) {
  WordBytes bytes(words * (request.width / 8), -1);
  for (auto it = image.lower_bound(request.offset); it != image.end() && it->first - request.offset < bytes.size();
       ++it) {
    bytes[it->first - request.offset] = it->second.value;
  }
  return bytes;
}

Word WordAt(const WordBytes& image, const ImageModelRequest& request, std::uint64_t index) {
  const unsigned bytes = request.width / 8;
  Word word;
  for (unsigned k = 0; k < bytes; ++k) {
    const std::int16_t byte = image[index * bytes + k];
    const std::uint8_t value = byte < 0 ? request.fill : static_cast<std::uint8_t>(byte);
    word.hasData = word.hasData || byte >= 0;
    const unsigned significance = request.bigEndian ? bytes - 1 - k : k;
    word.value |= std::uint64_t{value} << (8 * significance);
  }
  return word;
}

int Digits(std::uint64_t value) {
  int digits = 1;
  while (value >>= 4) ++digits;
  return digits;
}

// Appends value as digits hex digits (more when it needs them) to out.
void AppendHex(std::string& out, std::uint64_t value, int digits) {
  char text[16];  // from the lowest digit up
  int size = 0;
  do {
    text[size++] = "0123456789ABCDEF"[value % 16];
    value /= 16;
  } while (value != 0 || size < digits);
  while (size > 0) out += text[--size];
}

// Appends an Intel HEX record of type at address holding size bytes of data,
// with its checksum.
void AppendIntelRecord(std::string& out, unsigned type, std::uint64_t address, const std::uint8_t* data,
                       size_t size) {
  const unsigned head[] = {static_cast<unsigned>(size), static_cast<unsigned>(address >> 8 & 0xFF),
                           static_cast<unsigned>(address & 0xFF), type};
  unsigned sum = 0;
  out += ':';
  for (const unsigned byte : head) AppendHex(out, byte, 2), sum += byte;
  for (size_t i = 0; i < size; ++i) AppendHex(out, data[i], 2), sum += data[i];
  AppendHex(out, (256 - sum % 256) % 256, 2);
  out += "\r\n";
}

// Appends an S-record of type with an address of addressBytes bytes and size
// bytes of data.
void AppendSRecord(std::string& out, char type, unsigned addressBytes, std::uint64_t address,
                   const std::uint8_t* data = nullptr, size_t size = 0) {
  const auto count = static_cast<unsigned>(addressBytes + size + 1);
  unsigned sum = count;
  for (unsigned k = 0; k < addressBytes; ++k) sum += static_cast<unsigned>(address >> (8 * k) & 0xFF);
  for (size_t i = 0; i < size; ++i) sum += data[i];
  out += 'S';
  out += type;
  AppendHex(out, count, 2);
  AppendHex(out, address, static_cast<int>(2 * addressBytes));
  for (size_t i = 0; i < size; ++i) AppendHex(out, data[i], 2);
  AppendHex(out, ~sum & 0xFF, 2);
  out += "\r\n";
}

// The data records of ihex and srec: runs of consecutive bytes, from the
// offset on, cut at recordBytes (and, when split64Ki, at 64 KiB boundaries),
// their bytes one after another in bytes.
struct DataRecord {
  std::uint64_t at;
  size_t from;  // in bytes
  size_t size;
};
struct DataRecordList {
  std::vector<std::uint8_t> bytes;
  std::vector<DataRecord> records;
};
DataRecordList DataRecords(const Image& image, const ImageModelRequest& request, bool split64Ki) {
  DataRecordList list;
  list.bytes.reserve(image.size());
  for (const auto& [address, byte] : image) {
    const std::uint64_t at = address - request.offset;
    const bool goesOn = !list.records.empty() && list.records.back().at + list.records.back().size == at &&
                        list.records.back().size < request.recordBytes && !(split64Ki && at % 0x10000 == 0);
    if (!goesOn) list.records.push_back({at, list.bytes.size(), 0});
    list.bytes.push_back(byte.value);
    ++list.records.back().size;
  }
  return list;
}

std::string Render(const Image& image, const ImageModelRequest& request, std::uint64_t words) {
  const WordBytes wordBytes = BytesOfWords(image, request, words);
  const int wordDigits = static_cast<int>(request.width / 4);
  const int addressDigits = std::max(4, Digits(words > 0 ? words - 1 : 0));
  std::string out;
  switch (request.format) {
    case Format::vmem: {
      const std::uint64_t perLine = 16 / (request.width / 8);
      std::uint64_t onLine = 0;
      bool inRun = false;
      for (std::uint64_t w = 0; w < words; ++w) {
        const Word word = WordAt(wordBytes, request, w);
        if (!word.hasData) {
          inRun = false;
          continue;
        }
        if (onLine > 0 && (!inRun || onLine == perLine)) out += "\r\n", onLine = 0;
        if (!inRun) {
          out += "@";
          AppendHex(out, w, addressDigits);
        }
        if (!inRun || onLine > 0) out += " ";
        AppendHex(out, word.value, wordDigits);
        ++onLine;
        inRun = true;
      }
      if (onLine > 0) out += "\r\n";
      return out;
    }
    case Format::mif: {
      out = "WIDTH=" + std::to_string(request.width) + ";\r\nDEPTH=" + std::to_string(words) +
            ";\r\nADDRESS_RADIX=HEX;\r\nDATA_RADIX=HEX;\r\nCONTENT BEGIN\r\n";
      for (std::uint64_t w = 0; w < words;) {
        const std::uint64_t value = WordAt(wordBytes, request, w).value;
        std::uint64_t last = w;
        while (last + 1 < words && WordAt(wordBytes, request, last + 1).value == value) ++last;
        if (w == last) {
          AppendHex(out, w, addressDigits);
        } else {
          out += "[";
          AppendHex(out, w, addressDigits);
          out += "..";
          AppendHex(out, last, addressDigits);
          out += "]";
        }
        out += " : ";
        AppendHex(out, value, wordDigits);
        out += ";\r\n";
        w = last + 1;
      }
      return out + "END;\r\n";
    }
    case Format::coe:
      out = "memory_initialization_radix=16;\r\nmemory_initialization_vector=";
      for (std::uint64_t w = 0; w < words; ++w) {
        out += w == 0 ? "\r\n" : ",\r\n";
        AppendHex(out, WordAt(wordBytes, request, w).value, wordDigits);
      }
      return out + ";\r\n";
    case Format::lattice:
      if (request.header) {
        out = "#Format=Hex\r\n#Depth=" + std::to_string(words) + "\r\n#Width=" + std::to_string(request.width) +
              "\r\n#AddrRadix=3\r\n#DataRadix=3\r\n#Data\r\n";
      }
      for (std::uint64_t w = 0; w < words; ++w) {
        AppendHex(out, WordAt(wordBytes, request, w).value, wordDigits);
        out += "\r\n";
      }
      return out;
    case Format::bin:
      for (std::uint64_t w = 0; w < words; ++w) {
        const std::uint64_t value = WordAt(wordBytes, request, w).value;
        for (unsigned k = 0; k < request.width / 8; ++k) {
          const unsigned significance = request.bigEndian ? request.width / 8 - 1 - k : k;
          out += static_cast<char>(value >> (8 * significance));
        }
      }
      return out;
    case Format::ihex: {
      std::uint64_t upper = 0;
      const DataRecordList list = DataRecords(image, request, true);
      for (const DataRecord& record : list.records) {
        if (record.at >> 16 != upper) {
          upper = record.at >> 16;
          const std::uint8_t high[] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
          AppendIntelRecord(out, 4, 0, high, 2);
        }
        AppendIntelRecord(out, 0, record.at, list.bytes.data() + record.from, record.size);
      }
      return out + ":00000001FF\r\n";
    }
    case Format::srec: {
      const std::uint64_t last = image.empty() ? 0 : image.rbegin()->first - request.offset;
      const unsigned addressBytes = last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
      AppendSRecord(out, '0', 2, 0);
      const DataRecordList list = DataRecords(image, request, false);
      for (const DataRecord& record : list.records) {
        AppendSRecord(out, static_cast<char>('0' + addressBytes - 1), addressBytes, record.at,
                      list.bytes.data() + record.from, record.size);
      }
      const size_t records = list.records.size();
      if (records <= 0xFFFF) AppendSRecord(out, '5', 2, records);
      else if (records <= 0xFFFFFF) AppendSRecord(out, '6', 3, records);
      AppendSRecord(out, static_cast<char>('0' + 11 - addressBytes), addressBytes, 0);
      return out;
    }
    case Format::quartusHex: {
      std::uint64_t upper = 0;
      for (std::uint64_t w = 0; w < words; ++w) {
        if (w >> 16 != upper) {
          upper = w >> 16;
          const std::uint64_t value = upper < 16 ? upper << 12 : upper;
          const std::uint8_t high[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
          AppendIntelRecord(out, upper < 16 ? 2 : 4, 0, high, 2);
        }
        const std::uint64_t value = WordAt(wordBytes, request, w).value;
        std::uint8_t digits[8];
        const unsigned size = request.width / 8;
        for (unsigned k = 0; k < size; ++k) digits[k] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - k)));
        AppendIntelRecord(out, 0, w & 0xFFFF, digits, size);
      }
      return out + ":00000001FF\r\n";
    }
  }
  return out;
}

// --- The steps ---------------------------------------------------------------

// The lanes joined: lane k's byte at lane address l is the byte at
// a = (l / B) * B * N + k * B + l % B, plus the offset.
Image Joined(const std::vector<Image>& lanes, std::uint64_t laneBytes, std::uint64_t offset) {
  Image image;
  const std::uint64_t n = lanes.size();
  for (std::uint64_t k = 0; k < n; ++k) {
    for (const auto& [l, byte] : lanes[k]) image[offset + (l / laneBytes) * laneBytes * n + k * laneBytes + l % laneBytes] = byte;
  }
  return image;
}

ModelBytes BytesOf(const Image& image) {
  ModelBytes bytes;
  for (const auto& [address, byte] : image) bytes.emplace_hint(bytes.end(), address, byte.value);
  return bytes;
}

Image ImageOf(const ModelBytes& bytes) {
  Image image;
  for (const auto& [address, value] : bytes) image.emplace_hint(image.end(), address, Byte{value, 0, 0});
  return image;
}

std::string CrcAt(const ImageModelRequest& request) {
  return request.crcName + " at 0x" + Hex(request.steps->crc->at, 8);
}

// The image after the steps up to the CRC, or the problem of their refusal
// (without the image's name).
std::string TakeSteps(const ImageModelRequest& request, Image& image, ImageModelResult& result) {
  // The model's steps without their offset and lanes: the bounds and the
  // lanes are taken here.
  StepsModelRequest steps = *request.steps;
  steps.offset = 0;
  steps.lanes = 1;
  steps.fill = request.fill;
  const StepsModelResult stepped = StepsModelRun(steps, BytesOf(image));
  if (stepped.refusal == "crc over nothing") return "no byte below the " + CrcAt(request) + " for it to cover";
  if (stepped.refusal == "crc on input bytes") {
    return "the " + CrcAt(request) + " would overwrite byte 0x" + Hex(stepped.refusalAddress, 8) +
           ", which an input sets";
  }
  for (const auto& [address, value] : stepped.image) {
    const std::string outside = OutsideText(request, address);
    if (!outside.empty()) return outside;
  }
  if (request.steps->crc) {
    result.crc = stepped.crcValue;
    result.crcOver = stepped.crcOver;
    result.crcAt = request.steps->crc->at;
  }
  image = ImageOf(stepped.image);
  return "";
}

// The lane of the byte at address, and its address there: with
// a = address - offset, lane (a / B) mod N, at (a / (B * N)) * B + a mod B.
std::pair<std::uint64_t, std::uint64_t> LanePlace(const ImageModelRequest& request, std::uint64_t address) {
  const std::uint64_t n = request.steps->lanes;
  const std::uint64_t b = request.steps->laneBytes;
  const std::uint64_t a = address - request.offset;
  return {(a / b) % n, (a / (b * n)) * b + a % b};
}

// With lanes and a depth: the problem of the first byte that falls past its
// lane's depth, or "".
std::string BeyondLaneDepth(const ImageModelRequest& request, const Image& image) {
  if (!request.depth || request.steps->lanes <= 1) return "";
  for (const auto& [address, byte] : image) {
    const auto [lane, at] = LanePlace(request, address);
    if (at / (request.width / 8) >= *request.depth) {
      return "byte 0x" + Hex(address, 8) + " is beyond the depth of " + std::to_string(*request.depth) +
             " words of lane " + std::to_string(lane);
    }
  }
  return "";
}

// The lanes of image, each byte at its LanePlace.
std::vector<Image> Lanes(const Image& image, const ImageModelRequest& request) {
  std::vector<Image> lanes(request.steps->lanes);
  for (const auto& [address, byte] : image) {
    const auto [lane, at] = LanePlace(request, address);
    lanes[lane][at] = byte;
  }
  return lanes;
}

std::uint64_t WordsOf(const Image& image, const ImageModelRequest& request) {
  // The records of ihex and srec hold the bytes alone.
  if (request.format == Format::ihex || request.format == Format::srec) return image.size();
  const std::uint64_t upToData = image.empty() ? 0 : (image.rbegin()->first - request.offset) / (request.width / 8) + 1;
  return IsDense(request.format) && request.depth ? *request.depth : upToData;
}

}  // namespace

const ImageModelCrcKind kImageModelCrcKinds[8] = {
    {"crc32", 32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
    {"crc32c", 32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
    {"crc32-mpeg2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0x00000000},
    {"crc16-ccitt", 16, 0x1021, 0xFFFF, false, false, 0x0000},
    {"crc16-xmodem", 16, 0x1021, 0x0000, false, false, 0x0000},
    {"crc16-modbus", 16, 0x8005, 0xFFFF, true, true, 0x0000},
    {"crc16-arc", 16, 0x8005, 0x0000, true, true, 0x0000},
    {"crc16-kermit", 16, 0x1021, 0x0000, true, true, 0x0000},
};

ImageModelResult ImageModelConvert(const ImageModelRequest& request, const std::vector<ImageModelInput>& inputs,
                                   std::uint64_t maxWords) {
  ImageModelResult result;
  const bool unbounded = request.interleave || (request.steps && request.steps->range);
  std::vector<Image> read(request.interleave ? inputs.size() : 1);
  reading = {&inputs, 0, request.overlapLater, unbounded ? nullptr : &request};
  for (size_t i = 0; i < inputs.size() && result.problem.empty(); ++i) {
    reading.input = i;
    Image& image = read[request.interleave ? i : 0];
    std::string warnings;
    const ImageModelInput& input = inputs[i];
    result.problem = input.binaryAt ? BuildBinary(input.bytes, *input.binaryAt, request, image)
                                    : Build(Lines(input.bytes), request, image, warnings);
    // Named: every line starts with the input's name, as the command line prints it.
    if (!input.name.empty() && !result.problem.empty()) {
      const bool placed = result.problem.find(':') < result.problem.find(' ');  // "LINE:..." or "+0xOFFSET:"
      result.problem = input.name + (placed ? ":" : ": ") + result.problem;
    }
    for (size_t at = 0; at < warnings.size(); at = warnings.find('\n', at) + 1) {
      result.warnings += (input.name.empty() ? "" : input.name + ":") + warnings.substr(at, warnings.find('\n', at) + 1 - at);
    }
  }
  if (!result.problem.empty()) return result;
  Image image = request.interleave ? Joined(read, request.steps->laneBytes, request.offset) : std::move(read[0]);
  if (request.steps) {
    result.problem = TakeSteps(request, image, result);
    if (result.problem.empty()) result.problem = BeyondLaneDepth(request, image);
    if (!result.problem.empty()) {
      if (!inputs.front().name.empty()) result.problem = request.name + ": " + result.problem;
      return result;
    }
  }
  if (!request.steps || request.steps->lanes <= 1) {
    result.words = WordsOf(image, request);
    if (result.words <= maxWords) result.output = Render(image, request, result.words);
    return result;
  }
  ImageModelRequest lane = request;
  lane.offset = 0;  // the lanes took it off
  const std::vector<Image> lanes = Lanes(image, request);
  for (const Image& one : lanes) result.words += WordsOf(one, lane);
  if (result.words > maxWords) return result;
  for (const Image& one : lanes) result.lanes.push_back(Render(one, lane, WordsOf(one, lane)));
  return result;
}

ImageModelResult ImageModelConvert(const ImageModelRequest& request, std::string_view input, std::uint64_t maxWords) {
  const std::vector<ImageModelInput> inputs{{"", std::string(input), std::nullopt}};
  return ImageModelConvert(request, inputs, maxWords);
}
