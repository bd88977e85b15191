#include "convert/formats/ImageFormat.h"

const ImageFormatFacts& FactsOf(ImageFormat format) { return kImageFormats[static_cast<size_t>(format)]; }

std::optional<ImageFormat> ImageFormatNamed(std::u16string_view name) {
  for (const ImageFormatFacts& facts : kImageFormats) {
    if (facts.name == name) return facts.format;
  }
  return std::nullopt;
}
