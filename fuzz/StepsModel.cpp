#include "fuzz/StepsModel.h"

#include <iterator>

namespace {

std::uint32_t ReflectBits(std::uint32_t value, unsigned bits) {
  std::uint32_t out = 0;
  for (unsigned i = 0; i < bits; ++i) out |= ((value >> i) & 1U) << (bits - 1 - i);
  return out;
}

std::uint32_t BitwiseCrc(const ModelCrc& p, const ModelBytes& bytes, const ModelRange& range, std::uint8_t fill) {
  const std::uint32_t top = std::uint32_t{1} << (p.width - 1);
  const std::uint32_t mask = p.width == 32 ? 0xFFFFFFFFU : (std::uint32_t{1} << p.width) - 1;
  std::uint32_t crc = p.init;
  auto next = bytes.lower_bound(range.start);  // the first byte held from at on
  for (std::uint64_t at = range.start; at < range.end; ++at) {
    const bool held = next != bytes.end() && next->first == at;
    const std::uint8_t value = held ? next->second : fill;
    if (held) ++next;
    const std::uint32_t byte = p.reflectIn ? ReflectBits(value, 8) : value;
    crc ^= byte << (p.width - 8);
    for (int bit = 0; bit < 8; ++bit) crc = ((crc & top) != 0 ? (crc << 1) ^ p.poly : crc << 1) & mask;
  }
  if (p.reflectOut) crc = ReflectBits(crc, p.width);
  return (crc ^ p.xorOut) & mask;
}

}  // namespace

StepsModelResult StepsModelRun(const StepsModelRequest& request, ModelBytes bytes) {
  StepsModelResult result;
  if (request.range) {
    for (auto it = bytes.begin(); it != bytes.end();) {
      it = it->first >= request.range->start && it->first < request.range->end ? std::next(it) : bytes.erase(it);
    }
  }
  ModelMap<std::uint64_t, bool> filled;
  if (request.fillRange) {
    auto next = bytes.lower_bound(request.fillRange->start);  // where at goes
    for (std::uint64_t at = request.fillRange->start; at < request.fillRange->end; ++at) {
      const size_t held = bytes.size();
      next = std::next(bytes.emplace_hint(next, at, request.fill));
      if (bytes.size() != held) filled.emplace_hint(filled.end(), at, true);
    }
  }
  if (request.crc) {
    const ModelCrc& crc = *request.crc;
    const unsigned n = crc.width / 8;
    for (std::uint64_t at = crc.at; at < crc.at + n; ++at) {
      if (bytes.count(at) != 0 && filled.count(at) == 0) {
        result.refusal = "crc on input bytes";
        result.refusalAddress = at;
        return result;
      }
    }
    ModelRange over;
    if (crc.range) {
      over = *crc.range;
    } else {
      if (bytes.empty() || bytes.begin()->first >= crc.at) {
        result.refusal = "crc over nothing";
        return result;
      }
      over = {bytes.begin()->first, crc.at};
    }
    // The filled bytes are the fill byte, as a hole is.
    result.crcValue = BitwiseCrc(crc, bytes, over, request.fill);
    result.crcOver = over;
    for (unsigned i = 0; i < n; ++i) {
      const unsigned shift = 8 * (crc.bigEndian ? n - 1 - i : i);
      bytes[crc.at + i] = static_cast<std::uint8_t>(result.crcValue >> shift);
    }
  }
  if (!bytes.empty() && bytes.begin()->first < request.offset) {
    result.refusal = "outside";
    result.refusalAddress = bytes.begin()->first;
    return result;
  }
  if (request.lanes > 1) {
    result.lanes.resize(request.lanes);
    const std::uint64_t n = request.lanes;
    const std::uint64_t b = request.laneBytes;
    for (const auto& [address, value] : bytes) {
      const std::uint64_t a = address - request.offset;
      result.lanes[(a / b) % n][(a / (b * n)) * b + a % b] = value;
    }
  }
  result.image = std::move(bytes);
  return result;
}
