#include "convert/image/DrainedOutput.h"

#include <utility>

#include "framework/FileException.h"
#include "framework/OsFile.h"

DrainedOutput::DrainedOutput(ImageFormat format, const ImageWriterOptions& options, const ImageLayout& layout,
                             CString path, size_t writeBufferSize)
    : format_(format), options_(options), layout_(layout), path_(std::move(path)), file_(writeBufferSize) {}

bool DrainedOutput::Take(const ByteImage& part) {
  try {
    if (writer_ == nullptr) {
      OsFile replacement = OsFile::CreateReplacementOnly(path_);
      if (!replacement.IsOpen()) return false;
      file_.Attach(std::move(replacement), CStdioFile::Mode::write);
      writer_ = FactsOf(format_).parts(layout_, options_, part.End(), file_);
    }
    writer_->Take(part);
  } catch (const CFileException&) {
    if (writer_ == nullptr) return false;
    throw ImageDrainAbandoned();
  }
  return true;
}

void DrainedOutput::Finish(const ByteImage& image) {
  writer_->Take(image);
  if (!writer_->Finish(image.End())) throw ImageDrainAbandoned();
  file_.Close();
}
