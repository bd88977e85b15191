#include "convert/RecordLine.h"

#include "convert/HexField.h"

bool PassesFormatCheck(CStdioFile& sourceFile) {
  const std::string_view oneLine = sourceFile.LineText();
  return !oneLine.empty() && oneLine.front() == ':';
}

void CutFields(CStdioFile& sourceFile, RecordFields& fields) {
  sourceFile.SkipLeading(':');
  char* const text = fields.text;
  const size_t numSize = sourceFile.ReadText(text, 2);
  const size_t addressSize = sourceFile.ReadText(text + 2, 4);
  const size_t lastLineSize = sourceFile.ReadText(text + 6, 2);
  fields.num = {text, numSize};
  fields.address = {text + 2, addressSize};
  fields.lastLine = {text + 6, lastLineSize};
}

int WordCount(std::string_view num) {
  const std::int32_t words = ParseHexField(num) / 2;
  return words > 0 ? words : 0;
}

size_t TakeSwappedWord(CStdioFile& sourceFile, char* out) {
  char data[4];
  const size_t taken = sourceFile.ReadText(data, sizeof data);
  return SwapWord({data, taken}, out);
}
