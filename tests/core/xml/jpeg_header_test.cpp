/*
 * Builds small JPEG streams in memory and checks that the reader finds width and height in whole
 * ones and returns false for cut, overlong or foreign data. Stream makes the well-formed base, and
 * the test damages copies of it in one place each.
 */
#include "core/xml/jpeg_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A stream's first segments: start of image, an APP0 segment of `app_length`
// bytes, optional fill bytes, then a baseline frame header of 17 x 300.
Bytes Stream(size_t app_length, int fill_bytes) {
  Bytes bytes = {0xFF,
                 0xD8,
                 0xFF,
                 0xE0,
                 static_cast<unsigned char>(app_length >> 8),
                 static_cast<unsigned char>(app_length & 0xFF)};
  // The length counts its own two bytes, so 16 leaves 14 to fill.
  bytes.resize(bytes.size() + app_length - 2, 'j');
  for (int i = 0; i < fill_bytes; ++i) bytes.push_back(0xFF);
  // Height comes before width: 0x012C is 300, 0x0011 is 17.
  Bytes frame = {0xFF, 0xC0, 0x00, 0x0B, 8, 0x01, 0x2C, 0x00, 0x11, 1, 1, 0x11, 0};
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  return bytes;
}

TEST(JpegHeaderTest, ReadsTheFrameSizeOrRefuses) {
  Bytes plain = Stream(16, 0);
  Bytes filled = Stream(16, 3);
  Bytes cut = Stream(16, 0);
  // Seven of the frame's 13 bytes remain: the height survives, the width does not.
  cut.resize(cut.size() - 6);
  Bytes overlong = Stream(16, 0);
  // The length becomes 0x00F0, 240 bytes in a stream of 33.
  overlong[5] = 0xF0;  // the APP0 segment claims more bytes than there are
  Bytes scan_first = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  Bytes not_jpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  struct Case {
    const char* name;
    const Bytes* bytes;
    bool found;
  } cases[] = {
      {"plain", &plain, true},
      {"fill bytes before a marker", &filled, true},
      {"cut in the frame", &cut, false},
      {"segment beyond the end", &overlong, false},
      {"scan before any frame", &scan_first, false},
      {"not a JPEG", &not_jpeg, false},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    EXPECT_EQ(core::ReadJpegFrameSize(c.bytes->data(), c.bytes->size(), &width, &height), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(width, 17) << c.name;
      EXPECT_EQ(height, 300) << c.name;
    }
  }
}

}  // namespace
