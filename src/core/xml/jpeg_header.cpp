#include "core/xml/jpeg_header.h"

namespace core {
namespace {

int BigEndian16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

// Start-of-frame markers: 0xC0 to 0xCF except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

bool ReadJpegFrameSize(const unsigned char* data, size_t size, int* width, int* height) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    unsigned char marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a segment
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end of image or scan data before any frame
    size_t length = static_cast<size_t>(BigEndian16(data + at + 2));
    if (length < 2 || at + 2 + length > size) return false;
    if (IsFrameMarker(marker)) {
      if (length < 7) return false;
      *height = BigEndian16(data + at + 5);
      *width = BigEndian16(data + at + 7);
      return true;
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace core
