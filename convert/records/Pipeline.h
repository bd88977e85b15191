#pragma once
// The one conversion: the record reader's records, checked, placed and
// handed to a writer, one line at a time:
//
//   RecordSource -> Record -> CheckFormat / CheckStrictly -> AddressTracker -> Writer
//
// The options are flags of this one loop: strict decodes each record's bytes
// and picks the checks, extended the placement. A writer (WordLineWriter,
// WordRecordWriter, ImageBuilder) says what it needs of the loop
// (PipelineWriter) and writes what it is handed.

#include <concepts>
#include <optional>

#include "convert/records/AddressTracker.h"
#include "convert/Problem.h"
#include "convert/records/Record.h"
#include "convert/records/RecordCheck.h"
#include "convert/records/RecordSource.h"
#include "convert/records/SoundRuns.h"
#include "framework/Cpu.h"
#include "framework/StdioFile.h"

struct PipelineFlags {
  bool extended = false;     // address records set the base of the data records
  bool strict = false;       // every record is verified before it is used
  bool lineStarted = false;  // the first line is read already (ReadLine), none of it consumed
  bool decoded = false;      // every record is decoded as it is read (Record::Decode); strict implies it
};

// What the loop asks of a writer: whether it stops at the end-of-file
// record; whether it takes data at any byte address (else data at an odd one
// stops the file); whether the input is read as memory-image inputs are (a
// blank line skipped, a missing end-of-file record only a warning, an input
// without a record a problem); and Write, which takes one placed record and
// returns the problem that stops the file, if any.
template <class Writer>
concept PipelineWriter = requires(Writer& writer, const Record& record, const Placement& placement,
                                  ProblemSink& sink) {
  { Writer::kStopsAtEndOfFile } -> std::convertible_to<bool>;
  { Writer::kTakesAnyAlignment } -> std::convertible_to<bool>;
  { Writer::kImageInputRules } -> std::convertible_to<bool>;
  { writer.Write(record, placement, sink) } -> std::same_as<std::optional<Problem>>;
};

// How a conversion ended: converted to its end, or stopped by a problem.
struct ConvertOutcome {
  std::optional<Problem> stoppedBy;
  bool Converted() const { return !stoppedBy; }
};

// Whether Writer reads the bytes of decoded records (Record::DecodedData):
// so unless it says otherwise (kReadsDecodedBytes).
template <class Writer>
inline constexpr bool kReadsDecodedBytes = [] {
  if constexpr (requires { Writer::kReadsDecodedBytes; }) {
    return Writer::kReadsDecodedBytes;
  } else {
    return true;
  }
}();

// Whether Writer takes the commonest lines of a strict, extended reading
// in runs straight from the read buffer (records/SoundRuns.h), which the
// loop then offers it before it reads each next record.
template <class Writer>
inline constexpr bool kTakesSoundRuns = SoundRunClient<Writer>;

// The loop of RunPipeline, its flags fixed when it is compiled so that the
// per-line work of an option is not there when the option is off. Inlined
// into the three functions below, compiled for AVX2, for SSSE3 (kernels:
// theirs, called where they are written, not picked line by line) and for
// neither.
template <bool strict, bool extended, bool decoded, LoopKernels kernels, PipelineWriter Writer>
[[gnu::always_inline]] inline ConvertOutcome RunPipelineWith(CStdioFile& sourceFile, Writer& writer,
                                                             bool lineStarted, ProblemSink& sink) {
  const auto stop = [&sink](const Problem& problem) {
    sink.Report(problem);
    return ConvertOutcome{problem};
  };
  RecordSource records(sourceFile, lineStarted);
  AddressTracker addresses;
  bool endOfFileSeen = false;
  [[maybe_unused]] bool recordSeen = false;
  // One record through the checks, the placement and the writer: how the
  // conversion ends, or nothing to go on.
  const auto take = [&](const Record& record) __attribute__((always_inline)) -> std::optional<ConvertOutcome> {
    if constexpr (Writer::kImageInputRules) {
      if (record.emptyLine) return std::nullopt;
      recordSeen = true;
    }
    if (strict ? !IsSoundDataRecord(record) : !record.PassesFormatCheck()) {
      const Record copy = record;  // (made only here, as in AddressTracker::Place)
      if (std::optional<Problem> problem = strict ? CheckStrictly(copy) : CheckFormat(copy)) {
        return stop(*problem);
      }
    }
    if (record.type == RecordType::endOfFile) {
      endOfFileSeen = true;
      if (Writer::kStopsAtEndOfFile) return ConvertOutcome{};
    }
    if (extended && addresses.TakeAddressRecord(record)) return std::nullopt;
    const bool placedByBase = extended && record.type != RecordType::endOfFile;
    const Placement placement = placedByBase ? addresses.Place(record) : PlainPlacement(record);
    if (placedByBase && !Writer::kTakesAnyAlignment) {
      if (std::optional<Problem> problem = CheckWordAlignment(record, placement)) return stop(*problem);
    }
    if (std::optional<Problem> problem = writer.Write(record, placement, sink)) return stop(*problem);
    return std::nullopt;
  };
  // The commonest record, a data record of 16 bytes, has a loop of its own
  // (TakeSixteens), where what the reader knows of it is known to the checks
  // and the writer too; unless the writer reads decoded bytes. (In a record
  // of its own, whose constant fields no other record's writes hide.)
  constexpr bool kSixteens = !(decoded && kReadsDecodedBytes<Writer>);
  for (Record record, sixteen;;) {
    if constexpr (strict && extended && kTakesSoundRuns<Writer>) {
      if (TakeSoundDataRecords(sourceFile, addresses, writer) > 0) recordSeen = true;
    }
    if constexpr (kSixteens) {
      std::optional<ConvertOutcome> end;
      const auto takeSixteen = [&](const Record& taken) __attribute__((always_inline)) {
        if (std::optional<ConvertOutcome> ended = take(taken)) {
          end = ended;
          return false;
        }
        return true;
      };
      if (!records.template TakeSixteens<decoded, kernels>(sixteen, takeSixteen)) return *end;
    }
    if (!(decoded ? records.template NextDecoded<kReadsDecodedBytes<Writer>>(record) : records.Next(record))) break;
    if (std::optional<ConvertOutcome> end = take(record)) return *end;
  }
  if (strict && !endOfFileSeen) {
    if constexpr (Writer::kImageInputRules) {
      if (!recordSeen) return stop(NoRecord());
      sink.Report(NoEndOfFile(sourceFile.LineNumber()));
      return {};
    }
    return stop(MissingEndOfFile(sourceFile.LineNumber()));
  }
  return {};
}

template <bool strict, bool extended, bool decoded, PipelineWriter Writer>
[[gnu::noinline]] ConvertOutcome RunPipelineFor(CStdioFile& sourceFile, Writer& writer, bool lineStarted,
                                                ProblemSink& sink) {
  return RunPipelineWith<strict, extended, decoded, LoopKernels::picked>(sourceFile, writer, lineStarted, sink);
}

#if defined(WEXAL_HAS_SSSE3_KERNELS)
template <bool strict, bool extended, bool decoded, PipelineWriter Writer>
[[gnu::noinline, WEXAL_INLINE_KERNELS_SSSE3]] WEXAL_TARGET_SSSE3 ConvertOutcome RunPipelineForSsse3(CStdioFile& sourceFile, Writer& writer,
                                                                        bool lineStarted, ProblemSink& sink) {
  return RunPipelineWith<strict, extended, decoded, LoopKernels::ssse3>(sourceFile, writer, lineStarted, sink);
}
#endif

#if defined(WEXAL_HAS_AVX2_KERNELS)
template <bool strict, bool extended, bool decoded, PipelineWriter Writer>
[[gnu::noinline, WEXAL_INLINE_KERNELS_SSSE3]] WEXAL_TARGET_AVX2 ConvertOutcome RunPipelineForAvx2(
    CStdioFile& sourceFile, Writer& writer, bool lineStarted, ProblemSink& sink) {
  return RunPipelineWith<strict, extended, decoded, LoopKernels::avx2>(sourceFile, writer, lineStarted, sink);
}
#endif

// RunPipelineFor, or its copy for the most the processor runs of AVX2 and
// SSSE3.
template <bool strict, bool extended, bool decoded, PipelineWriter Writer>
ConvertOutcome RunPipelinePicked(CStdioFile& sourceFile, Writer& writer, bool lineStarted, ProblemSink& sink) {
#if defined(WEXAL_HAS_AVX2_KERNELS)
  if (CpuHasAvx2()) return RunPipelineForAvx2<strict, extended, decoded>(sourceFile, writer, lineStarted, sink);
#endif
  return WEXAL_PICK_SSSE3((RunPipelineForSsse3<strict, extended, decoded>(sourceFile, writer, lineStarted, sink)),
                          (RunPipelineFor<strict, extended, decoded>(sourceFile, writer, lineStarted, sink)));
}

// Runs sourceFile's records through writer. Reports every problem to sink as
// it is found; the first one that is not a warning stops the conversion and
// is returned. Holds one record's memory; allocates nothing per line. Throws
// CFileException.
template <PipelineWriter Writer>
ConvertOutcome RunPipeline(CStdioFile& sourceFile, Writer& writer, const PipelineFlags& flags, ProblemSink& sink) {
  const bool started = flags.lineStarted;
  if (flags.strict) {
    return flags.extended ? RunPipelinePicked<true, true, true>(sourceFile, writer, started, sink)
                          : RunPipelinePicked<true, false, true>(sourceFile, writer, started, sink);
  }
  if (flags.decoded) {
    return flags.extended ? RunPipelinePicked<false, true, true>(sourceFile, writer, started, sink)
                          : RunPipelinePicked<false, false, true>(sourceFile, writer, started, sink);
  }
  return flags.extended ? RunPipelinePicked<false, true, false>(sourceFile, writer, started, sink)
                        : RunPipelinePicked<false, false, false>(sourceFile, writer, started, sink);
}
