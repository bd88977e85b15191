#pragma once
// Converting one file of Intel HEX records into a memory image: the records
// read as a byte image (ImageBuilder: extended addressing, every record
// checked as --strict checks it, up to the end-of-file record), then written
// as words in one of the image formats (ImageWriter). Nothing is written for
// an input with a problem.

#include "convert/words/Convert.h"
#include "convert/formats/ImageFormat.h"
#include "convert/image/ImageLayout.h"
#include "convert/records/Pipeline.h"
#include "convert/Problem.h"
#include "framework/StdioFile.h"
#include "framework/String.h"

struct ImageOptions {
  ImageFormat format = ImageFormat::vmem;
  ImageLayout layout;
  ImageWriterOptions writer;
};

// Reads sourceFile's records into an image and, when the whole input is
// good, writes the image to desFile and closes it (a replacement then takes
// its file's place). Problems go to sink as they are found; the first stops
// the file, and then nothing is written and desFile is left open. Holds the
// image's bytes in memory (ByteImage), however far apart their addresses.
// Throws CFileException.
ConvertOutcome ConvertTextToImage(const ImageOptions& options, CStdioFile& sourceFile, CStdioFile& desFile,
                                  ProblemSink& sink);

// The output path of format beside inputPath: its extension replaced by the
// format's (fw.hex gives fw.vmem), or appended when it has none.
CString ImageOutputPathFor(ImageFormat format, const CString& inputPath);

// Converts the file at path into the image at outputPath: opens the input,
// then a replacement for outputPath (refused when outputPath names the input
// itself), converts, and when the image is written in full puts it in
// outputPath's place in one step. After a problem or a file error the
// replacement is removed and a file at outputPath stays as it was. Throws
// CFileException (outputIsInput, the causes of the files), after closing
// both files.
ConvertOutcome ConvertFileToImage(const ImageOptions& options, const CString& path, const CString& outputPath,
                                  ProblemSink& sink, const BufferSizes& bufferSizes = {});
