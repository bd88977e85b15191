#pragma once
// The one-step reading of the commonest lines of memory-image inputs: runs
// of sound records of 16 data bytes (an Intel HEX data record of count 10;
// an S1, S2 or S3 record of 16 data bytes), LF or CR LF, taken straight from
// the read buffer. Each line is checked as the strict reading checks it (its
// start, hex digits, count, type, checksum and line end) and its 16 bytes
// handed to a run of the reader's client with their address and line. The
// first line that is not such a record, or whose bytes the run does not
// take whole, is left to the general reading, which would have read the
// same from the lines taken.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/records/AddressTracker.h"
#include "convert/records/HexRuns.h"
#include "convert/records/Record.h"
#include "framework/StdioFile.h"

// What takes the records of a run, one after another, each on the line
// after the one before: Takes(address) says whether all 16 bytes from
// address have their place, Put(address, data, line) takes them, Finish()
// ends the run.
template <class Run>
concept SoundRun = requires(Run& run, std::uint64_t address, const std::uint8_t* data) {
  { run.Takes(address) } -> std::same_as<bool>;
  run.Put(address, data, address);
  run.Finish();
};

// A client of the one-step reading: RunAt(column) starts a run of records
// whose data digits begin at that column of their lines.
template <class Client>
concept SoundRunClient = requires(Client& client, std::uint16_t column) {
  { client.RunAt(column) } -> SoundRun;
};

namespace sound_runs {

// The length of the line end at p: 1 for LF, 2 for CR LF, 0 for neither
// (then p[1] is read too).
inline size_t LineEndAt(const char* p) { return p[0] == '\n' ? 1 : p[0] == '\r' && p[1] == '\n' ? 2 : 0; }

// The value of the big-endian number in the lowest bytes bytes of head
// (the first in the lowest).
template <size_t bytes>
std::uint64_t BigEndianAt(std::uint64_t head) {
  std::uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = value << 8 | (head >> (8 * i) & 0xFF);
  return value;
}

// The records of kAddressBytes-byte addresses of an S-record run, from at
// in ahead, the first on line firstLine; moves at past them and returns how
// many.
template <size_t kAddressBytes, SoundRunClient Client>
std::uint64_t TakeSRecordsOf(std::string_view ahead, std::uint64_t firstLine, size_t& at, Client& client) {
  // A line: "S", the type, the record's digits (count, address, data,
  // checksum), CR LF or LF.
  constexpr size_t kHeaderBytes = 1 + kAddressBytes;
  constexpr size_t kLineEndAt = 2 + FixedRecordDigits<kHeaderBytes>;
  constexpr size_t kReach = 2 + kFixedRecordReach;
  constexpr char kType = static_cast<char>('0' + kAddressBytes - 1);
  auto run = client.RunAt(static_cast<std::uint16_t>(2 + 2 * kHeaderBytes + 1));
  std::uint64_t taken = 0;
  for (; ahead.size() - at >= kReach; ++taken) {
    const char* const line = ahead.data() + at;
    if (line[0] != 'S' || line[1] != kType) break;
    FixedRecordFields fields;
    std::uint8_t data[kFixedRecordData];
    if (!DecodeFixedRecord<kHeaderBytes>(line + 2, data, fields)) break;
    // The count: the address, the data and the checksum; all the bytes sum to 0xFF.
    if ((fields.head & 0xFF) != kHeaderBytes + kFixedRecordData || fields.sum != 0xFF) break;
    const size_t lineEnd = LineEndAt(line + kLineEndAt);
    if (lineEnd == 0) break;
    const std::uint64_t address = BigEndianAt<kAddressBytes>(fields.head >> 8);
    if (!run.Takes(address)) break;
    run.Put(address, data, firstLine + taken);
    at += kLineEndAt + lineEnd;
  }
  run.Finish();
  return taken;
}

}  // namespace sound_runs

// Takes the Intel HEX lines ahead in sourceFile's read buffer that are
// sound data records of 16 bytes (one colon, hex digits, count 10, type 00,
// the right checksum, LF or CR LF), each placed whole by addresses (not
// across its segment's end) where client's run takes it; stops at the first
// other line. Returns how many it took. Called once a run, so kept out of
// the caller's loop: its own registers for its own loop.
template <SoundRunClient Client>
[[gnu::noinline]] std::uint64_t TakeSoundDataRecords(CStdioFile& sourceFile, const AddressTracker& addresses,
                                                     Client& client) {
  // A line: the colon, the record's digits, CR LF or LF.
  constexpr size_t kHeaderBytes = kDataAt / 2;
  constexpr size_t kLineEndAt = 1 + FixedRecordDigits<kHeaderBytes>;
  constexpr size_t kReach = 1 + kFixedRecordReach;  // what a line's decoding reads
  const std::string_view ahead = sourceFile.BytesAhead();
  const std::uint64_t firstLine = sourceFile.LineNumber() + 1;  // of the first record taken
  auto run = client.RunAt(static_cast<std::uint16_t>(1 + kDataAt + 1));
  std::uint64_t taken = 0;
  size_t at = 0;
  for (; ahead.size() - at >= kReach; ++taken) {
    const char* const line = ahead.data() + at;
    if (line[0] != ':') break;
    FixedRecordFields fields;
    std::uint8_t data[kFixedRecordData];
    if (!DecodeFixedRecord<kHeaderBytes>(line + 1, data, fields)) break;
    // Count 10 and type 00 (the first and fourth byte); all the bytes sum to 0.
    if ((fields.head & 0xFF0000FF) != kFixedRecordData || fields.sum != 0) break;
    const size_t lineEnd = sound_runs::LineEndAt(line + kLineEndAt);
    if (lineEnd == 0) break;
    std::int64_t first = 0;
    const auto recordAddress = static_cast<std::uint32_t>(sound_runs::BigEndianAt<2>(fields.head >> 8));
    if (!addresses.PlaceWhole(recordAddress, kFixedRecordData, first)) break;
    const auto address = static_cast<std::uint64_t>(first);
    if (!run.Takes(address)) break;
    run.Put(address, data, firstLine + taken);
    at += kLineEndAt + lineEnd;
  }
  run.Finish();
  sourceFile.TakeLines(at, taken);
  return taken;
}

// TakeSoundDataRecords for S-records: the S1, S2 and S3 records of 16 data
// bytes (hex digits, the right count and checksum, LF or CR LF) that
// client's runs take; stops at the first other line. Returns how many it
// took: the reader counts them as data records.
template <SoundRunClient Client>
[[gnu::noinline]] std::uint64_t TakeSoundSRecords(CStdioFile& sourceFile, Client& client) {
  const std::string_view ahead = sourceFile.BytesAhead();
  const std::uint64_t firstLine = sourceFile.LineNumber() + 1;
  std::uint64_t taken = 0;
  size_t at = 0;
  // Runs of one type after another, until a line that none takes.
  for (std::uint64_t run = 1; run > 0 && ahead.size() - at >= 2; taken += run) {
    switch (ahead[at + 1]) {
      case '1': run = sound_runs::TakeSRecordsOf<2>(ahead, firstLine + taken, at, client); break;
      case '2': run = sound_runs::TakeSRecordsOf<3>(ahead, firstLine + taken, at, client); break;
      case '3': run = sound_runs::TakeSRecordsOf<4>(ahead, firstLine + taken, at, client); break;
      default: run = 0; break;
    }
  }
  sourceFile.TakeLines(at, taken);
  return taken;
}
