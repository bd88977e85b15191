#include "convert/formats/ImageWriter.h"

#include "convert/formats/BinWriter.h"
#include "convert/formats/CoeWriter.h"
#include "convert/formats/LatticeWriter.h"
#include "convert/formats/MifWriter.h"
#include "convert/formats/VmemWriter.h"

void WriteImage(ImageFormat format, const ByteImage& image, const ImageLayout& layout, CStdioFile& desFile) {
  switch (format) {
    case ImageFormat::vmem: return WriteVmem(image, layout, desFile);
    case ImageFormat::mif: return WriteMif(image, layout, desFile);
    case ImageFormat::coe: return WriteCoe(image, layout, desFile);
    case ImageFormat::lattice: return WriteLattice(image, layout, desFile);
    case ImageFormat::bin: return WriteBin(image, layout, desFile);
  }
}
