/*
 * Looks up the format's table row and passes the whole image to its writer.
 */
#include "convert/formats/ImageWriter.h"

void WriteImage(ImageFormat format, const ImageWriterOptions& options, const ByteImage& image,
                const ImageLayout& layout, CStdioFile& desFile) {
  FactsOf(format).write(image, layout, options, desFile);
}
