/*
 * Turns the argument list into one Request in two stages. The first walks the arguments left to
 * right and stores what each one says in an Arguments value, judging an option's value by itself.
 * The second, Check, applies the rules that need the whole line, such as options that exclude each
 * other, and builds a ConvertRequest or, with --format, an ImageRequest. Options can therefore
 * stand in any order. The first problem found ends the work and comes back as a UsageError.
 */
#include "cli/Options.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/Number.h"
#include "cli/TransformOptions.h"

// The limits quoted in this text are typed out, not built from the constants, so a change to a
// check or to a table row below needs the same change here. Adjacent literals join with nothing
// between them, which is why each line carries its own \n.
const std::u16string_view kUsage =
    u"Usage: wexal-convert --method 1|2 [OPTION]... FILE...\n"
    u"       wexal-convert --method 1|2 [OPTION]... -\n"
    u"       wexal-convert --format FORMAT [IMAGE OPTION]... [-o OUT] INPUT...\n"
    u"       wexal-convert --format FORMAT [IMAGE OPTION]... --merge -o OUT INPUT...\n"
    u"Converts Intel HEX files into 16-bit word-addressed forms, each output beside\n"
    u"its input: FILE less its last four characters, plus _converted.txt (method 1,\n"
    u"word image) or _converted2.txt (method 2, word-addressed records).\n"
    u"  -m, --method N     1 or 2\n"
    u"  -                  read standard input, write standard output\n"
    u"  --extended         honour extended address records: 02 (segment, value x 16)\n"
    u"                     and 04 (linear, value x 65536) set the base of the data\n"
    u"                     records that follow; 02 to 05 write no line. After a 02\n"
    u"                     record an offset wraps inside its 64 KiB segment: a record\n"
    u"                     past FFFF is written in two pieces. Method 1 writes word\n"
    u"                     addresses of 4 or more digits, and an odd last byte as a\n"
    u"                     word of its own with a warning; method 2 writes the low 16\n"
    u"                     bits and an 04 record with the high 16 bits before the\n"
    u"                     first data record and whenever they change. Data at an odd\n"
    u"                     byte address stops the file (exit status 1).\n"
    u"                       wexal-convert -m 1 --extended firmware.hex\n"
    u"  --strict           verify every record first (hex digits, length, checksum,\n"
    u"                     type, the address 0000 of 02 to 05, an end-of-file record);\n"
    u"                     the first bad one stops the file with\n"
    u"                     FILE:LINE:COLUMN: what is wrong (exit status 1).\n"
    u"                       wexal-convert -m 2 --strict firmware.hex\n"
    u"  --fix-checksums    method 2: give every record written a valid checksum.\n"
    u"                       wexal-convert -m 2 --extended --fix-checksums firmware.hex\n"
    u"Memory images: the bytes of each INPUT as words, written beside it with the\n"
    u"format's extension in place of its own (firmware.hex gives firmware.vmem). An\n"
    u"INPUT is a FILE of Intel HEX (extended addressing) or Motorola S-records, told\n"
    u"apart by its first character (':' or 'S'), every record checked as --strict\n"
    u"checks Intel HEX (blank lines skipped; no end record only a warning), or a\n"
    u"binary file placed with --binary-at. An input with a problem gets no output,\n"
    u"and an older output stays as it was.\n"
    u"  --format FORMAT    vmem (Verilog $readmemh, only the words with data), mif\n"
    u"                     (Quartus), coe (Vivado), lattice (.mem), bin (raw),\n"
    u"                     ihex (Intel HEX, byte addresses), srec (Motorola\n"
    u"                     S-records) or quartus-hex (Intel HEX for Quartus, one\n"
    u"                     word a record at its word address); ihex and srec hold\n"
    u"                     the bytes as bin does, at their address less --offset\n"
    u"                       wexal-convert --format vmem firmware.hex\n"
    u"  --width BITS       bits a word: 8, 16 (the default), 32 or 64\n"
    u"                       wexal-convert --format mif --width 32 firmware.hex\n"
    u"  --big-endian       the byte at the lowest address is the most significant of\n"
    u"                     its word (by default the least, as method 1 swaps them)\n"
    u"                       wexal-convert --format coe --big-endian firmware.hex\n"
    u"  --offset ADDR      the byte address of word 0 (default 0; decimal or 0x hex)\n"
    u"                       wexal-convert --format bin --offset 0x8000000 firmware.hex\n"
    u"  --depth WORDS      the number of words; mif, coe, lattice, bin and\n"
    u"                     quartus-hex write them all (by default up to the last\n"
    u"                     word with data, 256 MiB at most); not with ihex or srec\n"
    u"                       wexal-convert --format lattice --depth 4096 firmware.hex\n"
    u"  --fill BYTE        the byte where no record put one (default 0x00)\n"
    u"                       wexal-convert --format bin --fill 0xFF firmware.hex\n"
    u"  --record-bytes N   ihex and srec: data bytes a record, at most (default 16;\n"
    u"                     1 to 255 for ihex, to 252 for srec, whose S2 records\n"
    u"                     hold 251 and S3 records 250)\n"
    u"                       wexal-convert --format srec --record-bytes 32 fw.hex\n"
    u"  --no-header        lattice: the words alone, one a line, as $readmemh reads\n"
    u"                     them\n"
    u"                       wexal-convert --format lattice --no-header firmware.hex\n"
    u"Image steps, between reading and writing, always in this order: inputs ->\n"
    u"merge or interleave -> range -> fill-range -> crc -> offset -> lanes -> words\n"
    u"-> format. A range is START:END, END not included, 0x100000000 at most.\n"
    u"  --range START:END  keep only the bytes inside\n"
    u"                       wexal-convert --format vmem --range 0x100:0x200 fw.hex\n"
    u"  --fill-range START:END\n"
    u"                     every byte inside that no input sets gets the --fill byte,\n"
    u"                     in every format and for the CRC (256 MiB at most)\n"
    u"                       wexal-convert --format vmem --fill-range 0:0x8000 fw.hex\n"
    u"  --crc NAME         a CRC of the bytes, stored at --crc-at: crc32, crc32c,\n"
    u"                     crc32-mpeg2, crc16-ccitt, crc16-xmodem, crc16-modbus,\n"
    u"                     crc16-arc or crc16-kermit; its value on standard error\n"
    u"                       wexal-convert --format bin --crc crc32 --crc-at 0x7FFC fw.hex\n"
    u"  --crc-at ADDR      where the CRC goes (2 or 4 bytes, little-endian), never\n"
    u"                     onto bytes an input sets (exit status 1)\n"
    u"                       wexal-convert --format bin --crc crc16-arc --crc-at 256 fw.hex\n"
    u"  --crc-range START:END\n"
    u"                     the bytes the CRC covers (by default from the lowest byte\n"
    u"                     held up to --crc-at), holes counted as the --fill byte\n"
    u"                       wexal-convert --format bin --crc crc32c --crc-at 0\n"
    u"                         --crc-range 4:0x8000 fw.hex\n"
    u"  --crc-big-endian   store the CRC most significant byte first\n"
    u"                       wexal-convert --format bin --crc crc32 --crc-at 0x7FFC\n"
    u"                         --crc-big-endian fw.hex\n"
    u"  --lanes N          N outputs, one a byte lane (2 to 256): with a = address -\n"
    u"                     offset, byte a goes to lane (a / B) mod N at (a / (B * N))\n"
    u"                     * B + a mod B, in OUT_0.ext ... OUT_N-1.ext (OUT: -o, or\n"
    u"                     the output FILE would have), each written with offset 0\n"
    u"                       wexal-convert --format ihex --lanes 2 -o rom.hex fw.hex\n"
    u"  --lane-bytes B     the bytes a lane takes at a time: 1 (the default) or 2\n"
    u"                       wexal-convert --format bin --lanes 2 --lane-bytes 2 fw.hex\n"
    u"  --interleave N     the N INPUTs, in order, are lanes 0 to N-1 of one image,\n"
    u"                     written to -o OUT (the inverse of --lanes)\n"
    u"                       wexal-convert --format ihex --interleave 2 -o fw.hex\n"
    u"                         rom_0.hex rom_1.hex\n"
    u"  -o, --output OUT   the output of the one INPUT, or of --merge; - for standard\n"
    u"                     output\n"
    u"                       wexal-convert --format vmem -o - firmware.hex\n"
    u"  --binary-at ADDR FILE  an input: FILE's bytes as they are, from byte address\n"
    u"                     ADDR on (decimal or 0x hex, at most 0xFFFFFFFF)\n"
    u"                       wexal-convert --format mif --binary-at 0x400 blob.bin\n"
    u"  --merge            all inputs, in command-line order, into one image at\n"
    u"                     -o OUT; a byte two inputs set to different values is\n"
    u"                     refused, naming both places\n"
    u"                       wexal-convert --format vmem --merge -o fw.vmem boot.hex\n"
    u"                         app.hex\n"
    u"  --overlap later    a byte set again (by a later input, or a later record of\n"
    u"                     the same file) takes the later value instead\n"
    u"                       wexal-convert --format bin --merge --overlap later\n"
    u"                         -o fw.bin base.hex patch.hex\n"
    u"  --help             show this text\n"
    u"  --version          show the version\n"
    u"Exit status: 0 all converted (warnings are printed, FILE:LINE:COLUMN: warning:),\n"
    u"1 a file failed the format check (or, with the options, stopped on a problem;\n"
    u"or a CRC would overwrite bytes an input sets),\n"
    u"2 a file error ended the batch, 64 usage error.\n";

namespace {

// Joins the two pieces in order. Many callers pass the offending argument second; others pass the
// option first and the reason second.
UsageError Error(std::u16string_view what, std::u16string_view argument = {}) {
  CString message(what);
  message += argument;
  return {message};
}

// Compares the text itself, so 01 or 0x1 is refused here although ParseNumber would read either as
// 1.
std::optional<Method> ParseMethod(std::u16string_view text) {
  if (text == u"1") return Method::wordImage;
  if (text == u"2") return Method::wordRecords;
  return std::nullopt;
}

// The last byte address 32 bits hold: an image reaches no further.
constexpr std::uint64_t kLastByteAddress = 0xFFFFFFFF;

// A usage error when depth words of the layout, from its offset, would end
// past the last 32-bit byte address (or their bytes overflow a count).
std::optional<UsageError> CheckDepthFits(const ImageLayout& layout) {
  // Without --depth there is no number of words to hold against the address limit.
  if (!layout.depth) return std::nullopt;
  // Counts the bytes from the offset to the top, both included: an offset of 0xFFFFFFFF still has
  // room for 1.
  const std::uint64_t room = kLastByteAddress - layout.offset + 1;  // the offset is checked already
  // Divides the room instead of multiplying the depth, whose product could wrap for a huge value.
  // From offset 0xFFFFFFF0 the room is 16 bytes, so with 2-byte words a depth of 8 fits and 9 is
  // refused.
  if (*layout.depth <= room / layout.wordBytes) return std::nullopt;
  return Error(u"the depth of " + DecimalText(*layout.depth) + u" words of " + DecimalText(layout.wordBytes * 8) +
               u" bits from the offset " + DecimalText(layout.offset) +
               u" reaches past the last 32-bit byte address, 0xFFFFFFFF");
}

// What the arguments say, before the rules between them are checked.
struct Arguments {
  // Stays empty when no --method is given, which Check reports only on the path without --format.
  std::optional<Method> method;
  ConvertOptions options;
  // Its presence alone decides in Check which of the two kinds of request is built.
  std::optional<ImageFormat> format;
  ImageLayout layout;
  ImageWriterOptions writer;
  // Has to wait as text because --format may come later on the line. The view points into the
  // caller's arguments, so it must not outlive ParseArguments.
  std::optional<std::u16string_view> recordBytes;  // as given, checked against the format
  std::optional<CString> output;
  TransformArguments transforms;
  std::vector<ImageInput> inputs;  // the files, each with --binary-at's address where it has one
  bool merge = false;
  OverlapRule overlap = OverlapRule::refuse;
  // Together with the next field this lets Check name a culprit when an option of one mode is used
  // in the other.
  std::u16string_view firstMethodOption;  // the first option only the methods take, or empty
  std::u16string_view firstImageOption;   // the first option only --format takes, or empty
};

// Takes the value of one option; a usage error when it is not one.
std::optional<UsageError> TakeValue(std::u16string_view name, std::u16string_view value, Arguments& parsed) {
  // The transform options are asked first, so their names do not reach the chain below. Its last
  // branch takes whatever name is left as --output, so a new row in kValueOptions needs a branch
  // of its own here, or its value would become the output name.
  if (IsTransformValueOption(name)) {
    if (std::optional<CString> message = TakeTransformValue(name, value, parsed.transforms)) return UsageError{*message};
  } else if (name == u"--method") {
    // An option given twice keeps the later value, as this branch and those below assign over what
    // was there.
    parsed.method = ParseMethod(value);
    if (!parsed.method) return Error(u"the method must be 1 or 2, not ", value);
  } else if (name == u"--format") {
    parsed.format = ImageFormatNamed(value);
    if (!parsed.format) return Error(u"the format must be " + ImageFormatNameList() + u", not ", value);
  } else if (name == u"--width") {
    const std::optional<std::uint64_t> bits = ParseNumber(value);
    // The value goes through ParseNumber first, so --width 0x20 is accepted as 32 and gives 4
    // bytes a word.
    if (!bits || std::find(std::begin(kImageWidths), std::end(kImageWidths), *bits) == std::end(kImageWidths)) {
      return Error(u"the width must be 8, 16, 32 or 64, not ", value);
    }
    parsed.layout.wordBytes = static_cast<unsigned>(*bits / 8);
  } else if (name == u"--offset") {
    const std::optional<std::uint64_t> offset = ParseNumber(value);
    if (!offset) return Error(u"the offset must be a number (decimal, or hex after 0x), not ", value);
    // CheckDepthFits subtracts the offset from this same limit, so a greater one let through here
    // would wrap there.
    if (*offset > kLastByteAddress) {
      return Error(u"the offset must be a 32-bit byte address, 0 to 0xFFFFFFFF, not ", value);
    }
    parsed.layout.offset = *offset;
  } else if (name == u"--depth") {
    parsed.layout.depth = ParseNumber(value);
    // Zero is refused along with text that is no number, so a depth that is set is at least 1 once
    // this branch has passed.
    if (!parsed.layout.depth || *parsed.layout.depth == 0) {
      return Error(u"the depth must be a number of words from 1 up (decimal, or hex after 0x), not ", value);
    }
  } else if (name == u"--overlap") {
    // Only the departure from the default can be named; refusing overlaps is what happens when the
    // option is absent.
    if (value != u"later") return Error(u"the overlap rule must be later, not ", value);
    parsed.overlap = OverlapRule::later;
  } else if (name == u"--fill") {
    const std::optional<std::uint64_t> fill = ParseNumber(value);
    // The range is tested before the cast, which would otherwise turn 256 into 0 without a word.
    if (!fill || *fill > 0xFF) return Error(u"the fill must be a byte, 0 to 255 (or 0x00 to 0xFF), not ", value);
    parsed.layout.fill = static_cast<std::uint8_t>(*fill);
  } else if (name == u"--record-bytes") {
    parsed.recordBytes = value;
  } else {  // --output
    // An empty value can arrive as --output= with nothing after it. A lone - is stored like any
    // other name and told apart later, in Check.
    if (value.empty()) return Error(u"the output name is empty");
    parsed.output = CString(value);
  }
  return std::nullopt;
}

// One row of the table that ParseArguments searches for options with a value. The two flags are
// handed to NoteOption; --format sets neither, since it is the option that picks the mode.
struct ValueOption {
  std::u16string_view name;   // as the errors name it
  std::u16string_view shortName;  // a one-letter form that may carry its value (-m1), or empty
  bool methodOnly;
  bool imageOnly;
};

// --binary-at has no row because it takes two values and has its own reader, TakeBinaryAt. Rows
// without a short form hold an empty view, which the search must test for, since every argument
// starts with an empty text.
constexpr ValueOption kValueOptions[] = {
    {u"--method", u"-m", true, false}, {u"--format", u"", false, false}, {u"--width", u"", false, true},
    {u"--offset", u"", false, true},   {u"--depth", u"", false, true},   {u"--fill", u"", false, true},
    {u"--record-bytes", u"", false, true}, {u"--output", u"-o", false, true},
    {u"--range", u"", false, true},    {u"--fill-range", u"", false, true}, {u"--crc", u"", false, true},
    {u"--crc-at", u"", false, true},   {u"--crc-range", u"", false, true},  {u"--lanes", u"", false, true},
    {u"--lane-bytes", u"", false, true}, {u"--interleave", u"", false, true},
    {u"--overlap", u"", false, true},
};

// The most inputs one image takes.
constexpr size_t kMaxInputs = ByteSource::kNoInput;

// --binary-at ADDR FILE (or --binary-at=ADDR FILE) at arguments[i]: the
// input it adds, i left on its last argument; a usage error otherwise.
std::optional<UsageError> TakeBinaryAt(const std::vector<CString>& arguments, size_t& i, Arguments& parsed) {
  const std::u16string_view argument = arguments[i];
  std::u16string_view address;
  // The name --binary-at is 11 characters long, so a = at index 11 puts the address at 12:
  // --binary-at=0x400 gives 0x400. Nothing after the = gives an empty address, which ParseNumber
  // turns down below.
  if (argument.size() > 11 && argument[11] == u'=') {
    address = argument.substr(12);
  } else {
    if (i + 1 == arguments.size()) return Error(u"missing value after ", argument);
    address = arguments[++i];
  }
  // Looked for before the address is parsed, so a missing file is what gets reported even when the
  // address is bad too.
  if (i + 1 == arguments.size()) return Error(u"missing file after --binary-at ", address);
  const std::optional<std::uint64_t> at = ParseNumber(address);
  if (!at || *at > 0xFFFFFFFF) {
    return Error(u"the address of --binary-at must be a number up to 0xFFFFFFFF (decimal, or hex after 0x), not ",
                 address);
  }
  // The name is taken as it stands, so a file whose name begins with - is not read as an option
  // here. Leaving i on it lets the caller's ++i step past everything this option used. Check
  // counts a path of - from here like any other -.
  parsed.inputs.push_back({arguments[++i], *at});
  return std::nullopt;
}

// Remembers just the first option of each kind, so an error names the one that came first on the
// line. Nothing is refused yet, because a --format further on could still make an image option
// valid.
void NoteOption(std::u16string_view name, bool methodOnly, bool imageOnly, Arguments& parsed) {
  if (methodOnly && parsed.firstMethodOption.empty()) parsed.firstMethodOption = name;
  if (imageOnly && parsed.firstImageOption.empty()) parsed.firstImageOption = name;
}

// The rules between --format and the options only some formats take.
std::optional<UsageError> CheckFormatOptions(ImageFormat format, Arguments& parsed) {
  const ImageFormatFacts& facts = FactsOf(format);
  // Written to follow an option's name as the second piece of Error, as in "--depth cannot be used
  // with --format srec".
  const CString withFormat = CString(u" cannot be used with --format ") + CString(facts.name);
  if (parsed.recordBytes) {
    if (!facts.byteRecords) return Error(u"--record-bytes", withFormat);
    const unsigned most = MaxRecordBytes(format);
    const std::optional<std::uint64_t> bytes = ParseNumber(*parsed.recordBytes);
    // The limit depends on the format: by the usage text 253 is fine for ihex, which goes up to
    // 255, but too many for srec, which stops at 252. Passing this test also makes the narrowing
    // cast below lossless.
    if (!bytes || *bytes == 0 || *bytes > most) {
      // std::to_string yields narrow characters, so the digits are widened one by one through the
      // iterator pair.
      const std::string digits = std::to_string(most);
      CString message = u"the record length must be 1 to " + CString(digits.begin(), digits.end());
      if (format == ImageFormat::srec) message += u" (S1 records; S2 hold 251, S3 250)";
      return Error(message + u" bytes with --format " + CString(facts.name) + u", not ", *parsed.recordBytes);
    }
    parsed.writer.recordBytes = static_cast<unsigned>(*bytes);
  }
  // Refused for exactly the formats that accept --record-bytes, so the two options can never be
  // valid together.
  if (parsed.layout.depth && facts.byteRecords) return Error(u"--depth", withFormat);
  // A cleared header flag stands for --no-header having been given, as no other option touches it.
  if (!parsed.writer.header && format != ImageFormat::lattice) return Error(u"--no-header", withFormat);
  return std::nullopt;
}

// The rules between the options, then the request they make.
Request Check(Arguments parsed) {
  // Counted once because both modes limit it, though differently: a merge takes one - among other
  // inputs, while the method path and a plain --format run accept it only as the single input.
  const auto standardStreams = std::count_if(parsed.inputs.begin(), parsed.inputs.end(),
                                             [](const ImageInput& input) { return input.path == kStandardStream; });
  if (parsed.format) {
    if (!parsed.firstMethodOption.empty()) return Error(u"--format cannot be used with ", parsed.firstMethodOption);
    if (parsed.inputs.empty()) return Error(u"no file given");
    // With at most kNoInput inputs, counting from 0, the last index is kNoInput - 1, so no input's
    // index equals that value.
    if (parsed.inputs.size() > kMaxInputs) return Error(u"too many files for one image");
    if (parsed.merge && parsed.transforms.interleave != 0) return Error(u"--merge cannot be used with --interleave");
    // With --interleave neither branch runs. CheckTransforms is given the number of inputs and the
    // facts about the output and - through context instead.
    if (parsed.merge) {
      if (!parsed.output) return Error(u"--merge needs -o OUT");
      if (standardStreams > 1) return Error(u"- may be given once");
    } else if (parsed.transforms.interleave == 0) {
      if (standardStreams > 0 && parsed.inputs.size() > 1) return Error(u"- must be the only file");
      // Without --merge or --interleave each input gets an output of its own, so a single name
      // cannot serve several.
      if (parsed.output && parsed.inputs.size() > 1) {
        return Error(u"--output takes the output of one file, not of several");
      }
    }
    // Depth, offset and width may come in any order on the line, so this can be judged only now
    // that all three are settled.
    if (std::optional<UsageError> error = CheckDepthFits(parsed.layout)) return *error;
    // Has to run before options is built below: besides checking, it stores the parsed record
    // length in parsed.writer.
    if (std::optional<UsageError> error = CheckFormatOptions(*parsed.format, parsed)) return *error;
    ImageSteps steps;
    // The values go in by position and the last three are all bool, so swapping two of them would
    // still compile. An absent output compares unequal to -, which makes the fifth value false
    // when -o was not given.
    const TransformContext context{parsed.layout,
                                   FactsOf(*parsed.format).dense,
                                   parsed.inputs.size(),
                                   parsed.output.has_value(),
                                   parsed.output == CString(kStandardStream),
                                   standardStreams > 0};
    // steps goes in fresh and is used only once this call has returned no message.
    if (std::optional<CString> message = CheckTransforms(parsed.transforms, context, steps)) return UsageError{*message};
    ImageOptions options{*parsed.format, parsed.layout, parsed.writer, parsed.overlap, steps};
    // Interleaved inputs also end up in one image, so merge is set for them as well. The inputs
    // and the output are moved out of parsed, so nothing may read them after this.
    return ImageRequest{options, std::move(parsed.inputs), parsed.merge || steps.interleave != 0,
                        std::move(parsed.output)};
  }
  // Comes before the missing method is reported, so --width 8 fw.hex is told that --width needs
  // --format instead of being asked for a method.
  if (!parsed.firstImageOption.empty()) return Error(parsed.firstImageOption, u" needs --format");
  if (!parsed.method) return Error(u"no --method or --format given");
  if (parsed.inputs.empty()) return Error(u"no file given");
  // Reading *parsed.method relies on the check above having returned when it is empty.
  if (parsed.options.fixChecksums && *parsed.method != Method::wordRecords) {
    return Error(u"--fix-checksums needs --method 2");
  }
  if (standardStreams > 0 && parsed.inputs.size() > 1) return Error(u"- must be the only file");
  std::vector<CString> files;
  files.reserve(parsed.inputs.size());
  // Only the paths are carried over. No address can be lost, because --binary-at is noted as an
  // image option and so was refused above.
  for (ImageInput& input : parsed.inputs) files.push_back(std::move(input.path));
  // Set for every ConvertRequest made here; no argument turns it off.
  parsed.options.warnWhereNotMemory = true;
  return ConvertRequest{*parsed.method, std::move(files), parsed.options};
}

}  // namespace

// The views taken in the loop point into arguments, while input and output names are copied into
// CString for the request. One round may use up several arguments, since an option's value moves i
// forward.
Request ParseArguments(const std::vector<CString>& arguments) {
  Arguments parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string_view argument = arguments[i];
    // A lone - is an input, and after -- everything is, so "-- -x.hex" reads a file named -x.hex.
    // An empty argument does not start with - either, so it also lands here and is refused.
    if (optionsEnded || argument == kStandardStream || !argument.starts_with(u"-")) {
      if (argument.empty()) return Error(u"a file name is empty");
      parsed.inputs.push_back({CString(argument), std::nullopt});
      continue;
    }
    if (argument == u"--") {
      // Only the first -- has this meaning; a second one is taken as a file name by the branch
      // above.
      optionsEnded = true;
    } else if (argument == u"--help" || argument == u"-h") {
      // Returns at once, so the rest of the line is not looked at and Check does not run. A bad
      // argument further left has already returned its error.
      return HelpRequest{};
    } else if (argument == u"--version") {
      return VersionRequest{};
    } else if (argument == u"--extended") {
      parsed.options.extended = true;
      NoteOption(argument, true, false, parsed);
    } else if (argument == u"--strict") {
      parsed.options.strict = true;
      NoteOption(argument, true, false, parsed);
    } else if (argument == u"--fix-checksums") {
      parsed.options.fixChecksums = true;
      NoteOption(argument, true, false, parsed);
    } else if (IsTransformFlag(argument)) {
      TakeTransformFlag(argument, parsed.transforms);
      NoteOption(argument, false, true, parsed);
    } else if (argument == u"--merge") {
      parsed.merge = true;
      NoteOption(argument, false, true, parsed);
    } else if (argument == u"--binary-at" || argument.starts_with(u"--binary-at=")) {
      // Notes the bare name, so --binary-at=0x400 appears in an error as --binary-at.
      NoteOption(u"--binary-at", false, true, parsed);
      if (std::optional<UsageError> error = TakeBinaryAt(arguments, i, parsed)) return *error;
    } else if (argument == u"--big-endian") {
      parsed.layout.bigEndian = true;
      NoteOption(argument, false, true, parsed);
    } else if (argument == u"--no-header") {
      parsed.writer.header = false;
      NoteOption(argument, false, true, parsed);
    } else {
      // An option with a value: --name VALUE, --name=VALUE, or -xVALUE.
      const ValueOption* option = nullptr;
      std::u16string_view value;
      // Tells a value given as empty (--output=) from one not given at all, which must be fetched
      // from the next argument.
      bool hasValue = false;
      for (const ValueOption& candidate : kValueOptions) {
        // An exact match leaves hasValue false, as the value then has to be the next argument.
        if (argument == candidate.name || (!candidate.shortName.empty() && argument == candidate.shortName)) {
          option = &candidate;
        } else if (argument.size() > candidate.name.size() && argument.starts_with(candidate.name) &&
                   argument[candidate.name.size()] == u'=') {
          option = &candidate;
          value = argument.substr(candidate.name.size() + 1);
          hasValue = true;
        } else if (!candidate.shortName.empty() && argument.starts_with(candidate.shortName)) {
          option = &candidate;
          value = argument.substr(candidate.shortName.size());
          hasValue = true;
        }
        if (option != nullptr) break;
      }
      if (option == nullptr) return Error(u"unknown option ", argument);
      if (!hasValue) {
        if (i + 1 == arguments.size()) return Error(u"missing value after ", argument);
        // The next argument is taken whatever it looks like. This lets -o - name standard output,
        // and makes --offset --strict fail as a bad offset.
        value = arguments[++i];
      }
      // Passes the table's long name, so -m1 is reported as --method.
      NoteOption(option->name, option->methodOnly, option->imageOnly, parsed);
      if (std::optional<UsageError> error = TakeValue(option->name, value, parsed)) return *error;
    }
  }
  // Reached only when each argument has passed by itself. Check takes its parameter by value, so
  // it is free to move the names out of it.
  return Check(std::move(parsed));
}
