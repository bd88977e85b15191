#pragma once
// The one conversion: the record reader's records, checked, placed and
// handed to a writer, one line at a time:
//
//   RecordSource -> Record -> CheckFormat / CheckStrictly -> AddressTracker -> Writer
//
// The options are flags of this one loop: strict picks the checks, extended
// the placement. A writer (WordImageWriter, WordRecordWriter, ...) says
// whether it stops at the end-of-file record and whether it takes data at any
// byte address, and writes what it is handed.

#include <optional>

#include "convert/AddressTracker.h"
#include "convert/Problem.h"
#include "convert/Record.h"
#include "convert/RecordCheck.h"
#include "convert/RecordSource.h"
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

// Runs sourceFile's records through writer. Reports every problem to sink as
// it is found; the first one that is not a warning stops the conversion and
// is returned. Holds one record's memory; allocates nothing per line. Throws
// CFileException.
template <class Writer>
ConvertOutcome RunPipeline(CStdioFile& sourceFile, Writer& writer, const PipelineFlags& flags, ProblemSink& sink) {
  const auto stop = [&sink](const Problem& problem) {
    sink.Report(problem);
    return ConvertOutcome{problem};
  };
  RecordSource records(sourceFile);
  AddressTracker addresses;
  bool endOfFileSeen = false;
  for (Record record; records.Next(record);) {
    if (std::optional<Problem> problem = flags.strict ? CheckStrictly(record) : CheckFormat(record)) {
      return stop(*problem);
    }
    if (record.type == RecordType::endOfFile) {
      endOfFileSeen = true;
      if (Writer::kStopsAtEndOfFile) return {};
    }
    if (flags.extended && addresses.TakeAddressRecord(record)) continue;
    const bool extended = flags.extended && record.type != RecordType::endOfFile;
    const Placement placement = extended ? addresses.Place(record) : PlainPlacement(record);
    if (extended && !Writer::kTakesAnyAlignment) {
      if (std::optional<Problem> problem = CheckWordAlignment(record, placement)) return stop(*problem);
    }
    if (std::optional<Problem> problem = writer.Write(record, placement, sink)) return stop(*problem);
  }
  if (flags.strict && !endOfFileSeen) return stop(MissingEndOfFile(sourceFile.LineNumber()));
  return {};
}
