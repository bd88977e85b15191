#include "cli/TransformOptions.h"

#include <algorithm>

#include "cli/Number.h"

namespace {

constexpr unsigned kMostLanes = 256;

// "START:END", END above START and at most kAddressSpaceEnd.
std::optional<AddressRange> ParseRange(std::u16string_view text) {
  const size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> start = ParseNumber(text.substr(0, colon));
  const std::optional<std::uint64_t> end = ParseNumber(text.substr(colon + 1));
  if (!start || !end || *start >= *end || *end > kAddressSpaceEnd) return std::nullopt;
  return AddressRange{*start, *end};
}

std::optional<unsigned> ParseLanes(std::u16string_view text) {
  const std::optional<std::uint64_t> lanes = ParseNumber(text);
  if (!lanes || *lanes < 2 || *lanes > kMostLanes) return std::nullopt;
  return static_cast<unsigned>(*lanes);
}

CString Message(std::u16string_view what, std::u16string_view value = {}) {
  CString message(what);
  message += value;
  return message;
}

// One past the last byte address the image may hold, and what to call the
// limit in a message.
struct ImageLimit {
  std::uint64_t end;
  std::u16string_view name;
};

std::optional<ImageLimit> LimitOf(const TransformContext& context, unsigned lanes) {
  const ImageLayout& layout = context.layout;
  if (layout.depth) {
    const std::uint64_t bytes = *layout.depth * layout.wordBytes * std::max(lanes, 1U);
    return ImageLimit{layout.offset + bytes, u"--depth"};
  }
  if (context.dense) return ImageLimit{layout.offset + kMaxImplicitImageBytes, u"the 256 MiB of a dense image"};
  return std::nullopt;
}

}  // namespace

bool IsTransformFlag(std::u16string_view name) { return name == u"--crc-big-endian"; }

bool IsTransformValueOption(std::u16string_view name) {
  return name == u"--range" || name == u"--fill-range" || name == u"--crc" || name == u"--crc-at" ||
         name == u"--crc-range" || name == u"--lanes" || name == u"--lane-bytes" || name == u"--interleave";
}

void TakeTransformFlag(std::u16string_view name, TransformArguments& parsed) {
  parsed.crcBigEndian = true;
  if (parsed.firstCrcCompanion.empty()) parsed.firstCrcCompanion = name;
}

std::optional<CString> TakeTransformValue(std::u16string_view name, std::u16string_view value,
                                          TransformArguments& parsed) {
  if (name == u"--range" || name == u"--fill-range" || name == u"--crc-range") {
    const std::optional<AddressRange> range = ParseRange(value);
    if (!range) {
      return Message(name, u" must be START:END, START below END and END at most 0x100000000 "
                           u"(decimal, or hex after 0x), not ") + CString(value);
    }
    if (name == u"--fill-range" && range->Size() > kMaxImplicitImageBytes) {
      return Message(u"--fill-range fills 256 MiB at most, not ", value);
    }
    (name == u"--range" ? parsed.range : name == u"--fill-range" ? parsed.fillRange : parsed.crcRange) = range;
  } else if (name == u"--crc") {
    parsed.crc = CrcNamed(value);
    if (parsed.crc == nullptr) return Message(u"the CRC must be one of ") + CString(CrcNames()) + u", not " + CString(value);
  } else if (name == u"--crc-at") {
    parsed.crcAt = ParseNumber(value);
    if (!parsed.crcAt || *parsed.crcAt >= kAddressSpaceEnd) {
      return Message(u"--crc-at must be an address below 0x100000000 (decimal, or hex after 0x), not ", value);
    }
  } else if (name == u"--lane-bytes") {
    if (value != u"1" && value != u"2") return Message(u"the lane bytes must be 1 or 2, not ", value);
    parsed.laneBytes = value == u"1" ? 1 : 2;
  } else {  // --lanes, --interleave
    const std::optional<unsigned> lanes = ParseLanes(value);
    if (!lanes) return Message(u"the number of lanes must be 2 to 256, not ", value);
    (name == u"--lanes" ? parsed.lanes : parsed.interleave) = *lanes;
  }
  if (name == u"--crc-at" || name == u"--crc-range") {
    if (parsed.firstCrcCompanion.empty()) parsed.firstCrcCompanion = name;
  }
  return std::nullopt;
}

std::optional<CString> CheckTransforms(const TransformArguments& parsed, const TransformContext& context,
                                       ImageSteps& request) {
  ImageTransforms& transforms = request.transforms;
  transforms.range = parsed.range;
  transforms.fillRange = parsed.fillRange;
  transforms.offset = context.layout.offset;
  const std::uint64_t offset = context.layout.offset;
  if (parsed.fillRange && parsed.fillRange->start < offset) return Message(u"--fill-range starts below --offset");

  if (parsed.crc == nullptr && !parsed.firstCrcCompanion.empty()) return Message(parsed.firstCrcCompanion, u" needs --crc");
  if (parsed.crc != nullptr) {
    if (!parsed.crcAt) return Message(u"--crc needs --crc-at");
    const CrcPlacement placement{parsed.crc, *parsed.crcAt, parsed.crcRange, parsed.crcBigEndian};
    const AddressRange stored = placement.Stored();
    if (stored.end > kAddressSpaceEnd) return Message(u"the CRC at --crc-at does not fit below 0x100000000");
    if (parsed.crcRange && parsed.crcRange->Overlaps(stored)) {
      return Message(u"the CRC's bytes from ") + HexText(stored.start, 8) + u" to " + HexText(stored.end - 1, 8) +
             u" are inside the --crc-range it covers";
    }
    if (stored.start < offset) return Message(u"--crc-at is below --offset");
    transforms.crc = placement;
  }

  if (parsed.laneBytes != 0 && parsed.lanes == 0 && parsed.interleave == 0) {
    return Message(u"--lane-bytes needs --lanes or --interleave");
  }
  if (parsed.lanes != 0 && parsed.interleave != 0) return Message(u"--lanes cannot be used with --interleave");
  const unsigned laneBytes = parsed.laneBytes == 0 ? 1 : parsed.laneBytes;
  if (parsed.lanes != 0) {
    if (context.toStandardOutput) return Message(u"--lanes writes a file a lane, not standard output");
    if (context.fromStandardInput && !context.namedOutput) return Message(u"--lanes with standard input needs -o OUT");
    transforms.lanes = parsed.lanes;
    transforms.laneBytes = laneBytes;
  }
  if (parsed.interleave != 0) {
    if (!context.namedOutput) return Message(u"--interleave needs -o OUT");
    if (context.fromStandardInput) return Message(u"--interleave reads files, not standard input");
    if (context.files != parsed.interleave) {
      return Message(u"--interleave ") + DecimalText(parsed.interleave) +
             u" takes as many files, not " + DecimalText(context.files);
    }
    request.interleave = parsed.interleave;
    transforms.laneBytes = laneBytes;
  }

  if (const std::optional<ImageLimit> limit = LimitOf(context, transforms.lanes)) {
    if (parsed.fillRange && parsed.fillRange->end > limit->end) return Message(u"--fill-range ends beyond ", limit->name);
    if (transforms.crc && transforms.crc->Stored().end > limit->end) return Message(u"--crc-at is beyond ", limit->name);
  }
  return std::nullopt;
}
