#include "convert/RecordText.h"

void ReadRecordText(CStdioFile& sourceFile, RecordText& record) {
  record.colons = sourceFile.SkipLeading(':');
  record.size = sourceFile.ReadText(record.text, kMaxRecordDigits);
  record.longer = record.size == kMaxRecordDigits && !sourceFile.LineText().empty();
}

void CopyRecordRest(const RecordText& record, size_t position, CStdioFile& sourceFile,
                    CStdioFile& desFile) {
  desFile.WriteString(record.From(position));
  if (!record.longer) return;
  for (std::string_view tail; !(tail = sourceFile.LineText()).empty();) {
    desFile.WriteString(tail);
    sourceFile.Consume(tail.size());
  }
}
