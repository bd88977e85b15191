#pragma once
// The one conversion: the record reader's records, checked, placed and
// handed to a writer, one line at a time:
//
//   RecordSource -> Record -> CheckFormat / CheckStrictly -> AddressTracker -> Writer
//
// The options are flags of this one loop: strict decodes each record's bytes
// and picks the checks, extended the placement. A writer (WordLineWriter, WordRecordWriter, ...) says
// whether it stops at the end-of-file record and whether it takes data at any
// byte address, and writes what it is handed.

#include <optional>

#include "convert/records/AddressTracker.h"
#include "convert/Problem.h"
#include "convert/records/Record.h"
#include "convert/records/RecordCheck.h"
#include "convert/records/RecordSource.h"
#include "framework/StdioFile.h"

struct PipelineFlags {
  bool extended = false;  // address records set the base of the data records
  bool strict = false;    // every record is verified before it is used
};

// How a conversion ended: converted to its end, or stopped by a problem.
struct ConvertOutcome {
  std::optional<Problem> stoppedBy;
  bool Converted() const { return !stoppedBy; }
};

// The loop of RunPipeline, its flags fixed when it is compiled so that the
// per-line work of an option is not there when the option is off.
template <bool strict, bool extended, class Writer>
ConvertOutcome RunPipelineWith(CStdioFile& sourceFile, Writer& writer, ProblemSink& sink) {
  const auto stop = [&sink](const Problem& problem) {
    sink.Report(problem);
    return ConvertOutcome{problem};
  };
  RecordSource records(sourceFile);
  AddressTracker addresses;
  bool endOfFileSeen = false;
  for (Record record; strict ? records.NextDecoded(record) : records.Next(record);) {
    if (strict ? !IsSoundDataRecord(record) : !record.PassesFormatCheck()) {
      if (std::optional<Problem> problem = strict ? CheckStrictly(record) : CheckFormat(record)) {
        return stop(*problem);
      }
    }
    if (record.type == RecordType::endOfFile) {
      endOfFileSeen = true;
      if (Writer::kStopsAtEndOfFile) return {};
    }
    if (extended && addresses.TakeAddressRecord(record)) continue;
    const bool placedByBase = extended && record.type != RecordType::endOfFile;
    const Placement placement = placedByBase ? addresses.Place(record) : PlainPlacement(record);
    if (placedByBase && !Writer::kTakesAnyAlignment) {
      if (std::optional<Problem> problem = CheckWordAlignment(record, placement)) return stop(*problem);
    }
    if (std::optional<Problem> problem = writer.Write(record, placement, sink)) return stop(*problem);
  }
  if (strict && !endOfFileSeen) return stop(MissingEndOfFile(sourceFile.LineNumber()));
  return {};
}

// Runs sourceFile's records through writer. Reports every problem to sink as
// it is found; the first one that is not a warning stops the conversion and
// is returned. Holds one record's memory; allocates nothing per line. Throws
// CFileException.
template <class Writer>
ConvertOutcome RunPipeline(CStdioFile& sourceFile, Writer& writer, const PipelineFlags& flags, ProblemSink& sink) {
  if (flags.strict) {
    return flags.extended ? RunPipelineWith<true, true>(sourceFile, writer, sink)
                          : RunPipelineWith<true, false>(sourceFile, writer, sink);
  }
  return flags.extended ? RunPipelineWith<false, true>(sourceFile, writer, sink)
                        : RunPipelineWith<false, false>(sourceFile, writer, sink);
}
