#include "convert/ImageWriter.h"

#include "convert/BinWriter.h"
#include "convert/CoeWriter.h"
#include "convert/LatticeWriter.h"
#include "convert/MifWriter.h"
#include "convert/VmemWriter.h"

void WriteImage(ImageFormat format, const ByteImage& image, const ImageLayout& layout, CStdioFile& desFile) {
  switch (format) {
    case ImageFormat::vmem: return WriteVmem(image, layout, desFile);
    case ImageFormat::mif: return WriteMif(image, layout, desFile);
    case ImageFormat::coe: return WriteCoe(image, layout, desFile);
    case ImageFormat::lattice: return WriteLattice(image, layout, desFile);
    case ImageFormat::bin: return WriteBin(image, layout, desFile);
  }
}
