/*
 * Checks the conversion between pictures and "bitmap" XML documents, which hold a JPEG as base64
 * text together with its width, height and size in bytes. A Python script acts as the other side:
 * it makes documents for our decoder and reads those of our encoder, so a mistake shared by both
 * of our directions would still show. The refusal test alters one good document in one place per
 * case and expects an invalid image and a logged warning.
 */
#include <gtest/gtest.h>
#include <wx/base64.h>
#include <wx/image.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/xml/xml2_document.h"
#include "support/process.h"
#include "xml_test_support.h"

namespace {

using core::Xml2Document;
using testing_support::RunProcess;
using xml_test::Fixture;
using xml_test::LogCapture;

using Size = std::pair<int, int>;

// "bitmap" documents made by Python from JPEGs it wrote itself.
std::vector<std::string> PythonBitmaps(const std::vector<Size>& sizes) {
  // The script takes the sizes as a flat list, so 24 x 16 and 20 x 12 become "make 24 16 20 12".
  std::vector<std::string> argv = {"python3", Fixture("bitmap_tool.py"), "make"};
  for (const Size& size : sizes) {
    argv.push_back(std::to_string(size.first));
    argv.push_back(std::to_string(size.second));
  }
  auto result = RunProcess(argv);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  std::vector<std::string> documents;
  std::istringstream stream(result.output);
  // The documents are separated by NUL characters, since XML text can contain line breaks but no
  // NUL.
  for (std::string document; std::getline(stream, document, '\0');) documents.push_back(document);
  EXPECT_EQ(documents.size(), sizes.size());
  // Callers index the result by size. If the script returned too few documents, the missing ones
  // become empty strings rather than reads past the end.
  documents.resize(sizes.size());
  return documents;
}

// The grey value at a pixel, which must match what the Python script paints. Each 8 x 8 square has
// one value, for example (16, 8) gives 2 * 40 + 1 * 70 + 20 = 170. JPEG also works in 8 x 8
// blocks, so there is no detail inside a block to lose.
int Grey(int x, int y) { return ((x / 8) * 40 + (y / 8) * 70 + 20) % 256; }

// Returns what stands between the first opening marker and the next closing one, without the
// markers. Both must be present, as a missing marker is not reported.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  size_t start = text.find(open) + open.size();
  return text.substr(start, text.find(close, start) - start);
}

// The markers themselves stay. Given "</data>" and "<height>" with an empty value, it removes the
// whole width element that stands between them. The text is taken by value, so the caller's
// document is unchanged.
std::string ReplaceBetween(std::string text, const std::string& open, const std::string& close,
                           const std::string& value) {
  size_t start = text.find(open) + open.size();
  return text.replace(start, text.find(close, start) - start, value);
}

TEST(BitmapDocumentTest, DecodesAPictureMadeElsewhere) {
  // Only the first size is a multiple of 8 both ways; the other two have blocks that the picture's
  // edge cuts off.
  const std::vector<Size> sizes = {{24, 16}, {20, 12}, {1, 1}};
  const std::vector<std::string> documents = PythonBitmaps(sizes);
  for (size_t i = 0; i < sizes.size(); ++i) {
    const Size size = sizes[i];
    SCOPED_TRACE(size.first);
    Xml2Document doc;
    ASSERT_TRUE(doc.Parse(documents[i], false));
    wxImage picture = doc.ToImage();
    ASSERT_TRUE(picture.IsOk());
    ASSERT_EQ(picture.GetWidth(), size.first);
    ASSERT_EQ(picture.GetHeight(), size.second);
    // Mismatches are counted and checked once, so a wrong picture gives one failure and not one
    // per pixel.
    int mismatches = 0;
    for (int y = 0; y < size.second; ++y) {
      for (int x = 0; x < size.first; ++x) {
        int grey = Grey(x, y);
        if (picture.GetRed(x, y) != grey || picture.GetGreen(x, y) != grey || picture.GetBlue(x, y) != grey) {
          ++mismatches;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Our own documents, read by Python: the stated sizes are the JPEG's; and
// read back by us, the picture.
TEST(BitmapDocumentTest, RoundTripKeepsThePicture) {
  const std::vector<Size> sizes = {{64, 48}, {1, 1}, {33, 7}};
  std::vector<wxImage> pictures;
  std::vector<std::string> texts;
  for (const Size& size : sizes) {
    wxImage picture(size.first, size.second);
    for (int y = 0; y < size.second; ++y) {
      for (int x = 0; x < size.first; ++x) {
        // Red changes between left and right, green between top and bottom, so a mirrored or
        // turned picture would show. With 1 x 1 both halves round down to 0 and the single pixel
        // gets red 30 and green 180.
        picture.SetRGB(x, y, x < size.first / 2 ? 200 : 30, y < size.second / 2 ? 60 : 180, 120);
      }
    }
    Xml2Document doc;
    ASSERT_TRUE(doc.FromImage(picture, true));
    const std::string text = doc.ToString(false);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // text begins.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<bitmap>", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find("<data><![CDATA["), std::string::npos);
    pictures.push_back(picture);
    texts.push_back(text);
  }
  std::string input;
  // Joins the documents with NUL characters, the separator also used by the script's own output,
  // and puts none before the first.
  for (const std::string& text : texts) input += (input.empty() ? "" : std::string(1, '\0')) + text;
  auto python = RunProcess({"python3", Fixture("bitmap_tool.py"), "read"}, input);
  ASSERT_EQ(python.exit_code, 0) << python.errors;
  std::istringstream fields(python.output);

  for (size_t i = 0; i < sizes.size(); ++i) {
    const Size size = sizes[i];
    SCOPED_TRACE(size.first);
    int jpeg_width = 0, jpeg_height = 0, decoded = 0, width = 0, height = 0, datasize = -1;
    // Six numbers per document, in the order the documents were sent. The widths and heights start
    // at 0, which no test size has, so output that ends too early fails.
    fields >> jpeg_width >> jpeg_height >> decoded >> width >> height >> datasize;
    EXPECT_EQ(jpeg_width, size.first);
    EXPECT_EQ(jpeg_height, size.second);
    EXPECT_EQ(width, size.first);
    EXPECT_EQ(height, size.second);
    // The number of bytes Python got from the base64 text must be the size the document states.
    EXPECT_EQ(decoded, datasize);

    Xml2Document read;
    ASSERT_TRUE(read.Parse(texts[i], true));
    wxImage back = read.ToImage();
    ASSERT_TRUE(back.IsOk());
    ASSERT_EQ(back.GetWidth(), size.first);
    ASSERT_EQ(back.GetHeight(), size.second);
    // JPEG is lossy; the colours of the flat areas stay close.
    int x = size.first / 4, y = size.second / 4;
    // The point lies a quarter of the way in, away from the edges between colours where JPEG
    // errors are largest. For 64 x 48 it is (16, 12), while the colours change at 32 and 24.
    EXPECT_NEAR(back.GetRed(x, y), pictures[i].GetRed(x, y), 12);
    EXPECT_NEAR(back.GetGreen(x, y), pictures[i].GetGreen(x, y), 12);
    EXPECT_NEAR(back.GetBlue(x, y), pictures[i].GetBlue(x, y), 12);
  }
}

TEST(BitmapDocumentTest, DocumentsThatDisagreeWithTheirDataAreRefused) {
  // The document all cases are built from. Its picture is 16 x 8, so a stated width of 17 is wrong
  // by one.
  const std::string good = PythonBitmaps({{16, 8}})[0];
  const std::string data = Between(good, "<![CDATA[", "]]>");
  const int datasize = std::atoi(Between(good, "<datasize>", "</datasize>").c_str());
  // Each helper starts again from the good document, so a case differs from it only in the part it
  // names.
  auto with_datasize = [&](const std::string& v) { return ReplaceBetween(good, "<datasize>", "</datasize>", v); };
  auto with_data = [&](const std::string& v) { return ReplaceBetween(good, "<![CDATA[", "]]>", v); };
  // The same JPEG bytes with a frame header that claims a huge picture: it
  // must be refused before the decoder allocates for it.
  auto with_frame_size = [&](int frame_width, int frame_height) {
    wxMemoryBuffer jpeg = wxBase64Decode(data.c_str());
    unsigned char* bytes = static_cast<unsigned char*>(jpeg.GetData());
    // The search starts after the two bytes that open every JPEG and looks for FF C0, the marker
    // of a baseline frame header. The limit of at + 9 keeps the last byte written, at + 8, inside
    // the buffer.
    for (size_t at = 2; at + 9 < jpeg.GetDataLen(); ++at) {
      if (bytes[at] == 0xFF && bytes[at + 1] == 0xC0) {
        // After the marker come two length bytes and one for the precision, then height and width,
        // high byte first. 60000 is EA60 in hex, so EA and 60 are written.
        bytes[at + 5] = static_cast<unsigned char>(frame_height >> 8);
        bytes[at + 6] = static_cast<unsigned char>(frame_height & 0xFF);
        bytes[at + 7] = static_cast<unsigned char>(frame_width >> 8);
        bytes[at + 8] = static_cast<unsigned char>(frame_width & 0xFF);
        break;
      }
    }
    // Bytes were overwritten but none added, so the stated datasize still fits and only the size
    // in the frame header disagrees.
    return with_data(wxBase64Encode(jpeg).ToStdString());
  };
  const char* const kDecodeError = "XmlDocument::ToImage() error decoding image data";

  // A missing element has its own warning, while data that disagrees shares the one decode error.
  // White space is accepted after the base64 text but not inside it.
  struct Case {
    const char* name;
    std::string text;
    const char* warning;  // nullptr: the picture decodes
  } cases[] = {
      {"datasize one more", with_datasize(std::to_string(datasize + 1)), kDecodeError},
      {"datasize one less", with_datasize(std::to_string(datasize - 1)), kDecodeError},
      {"datasize huge", with_datasize("2000000000"), kDecodeError},
      {"datasize zero", with_datasize("0"), kDecodeError},
      {"datasize negative", with_datasize("-5"), kDecodeError},
      {"datasize not a number", with_datasize("many"), kDecodeError},
      {"line break inside the data", with_data(data.substr(0, 8) + "\n" + data.substr(8)), kDecodeError},
      {"foreign character", with_data(data.substr(0, 8) + "*" + data.substr(9)), kDecodeError},
      {"width off by one", ReplaceBetween(good, "<width>", "</width>", "17"), kDecodeError},
      {"height zero", ReplaceBetween(good, "<height>", "</height>", "0"), kDecodeError},
      {"frame header claims 60000 x 60000", with_frame_size(60000, 60000), kDecodeError},
      {"no width", ReplaceBetween(good, "</data>", "<height>", ""), "XmlDocument::ToImage() width element missing"},
      {"no datasize", ReplaceBetween(good, "</height>", "</bitmap>", ""),
       "XmlDocument::ToImage() datasize element missing"},
      {"no data", ReplaceBetween(good, "<bitmap>", "<width>", ""), "XmlDocument::ToImage() data element missing"},
      {"trailing blanks and line breaks", with_data(data + "  \r\n\n\t"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that a warning from an earlier case cannot satisfy the
    // check.
    LogCapture log;
    Xml2Document doc;
    // The altered text is still well-formed XML, so parsing must succeed and the refusal has to
    // come from ToImage.
    ASSERT_TRUE(doc.Parse(c.text, false)) << c.text;
    wxImage picture = doc.ToImage();
    if (c.warning == nullptr) {
      EXPECT_TRUE(picture.IsOk());
      EXPECT_FALSE(log.HasAny(wxLOG_Warning));
    } else {
      EXPECT_FALSE(picture.IsOk());
      EXPECT_TRUE(log.Has(wxLOG_Warning, c.warning));
    }
  }
  // "not a JPEG" needs a datasize that fits its 12 bytes to reach the decoder.
  Xml2Document doc;
  // Sixteen base64 characters without padding make 16 / 4 * 3 = 12 bytes, the datasize set here.
  ASSERT_TRUE(doc.Parse(ReplaceBetween(with_data("aGVsbG8gd29ybGQh"), "<datasize>", "</datasize>", "12"), false));
  LogCapture log;
  EXPECT_FALSE(doc.ToImage().IsOk());
  EXPECT_TRUE(log.Has(wxLOG_Warning, kDecodeError));
}

TEST(BitmapDocumentTest, AnInvalidPictureLeavesTheDocumentAsItWas) {
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse("<kept/>", false));
  // The picture is refused before anything is replaced, so the root from the earlier parse is
  // still there.
  EXPECT_FALSE(doc.FromImage(wxImage(), false));
  EXPECT_EQ(doc.GetRoot().GetName(), "kept");
  Xml2Document not_bitmap;
  // It has a width element, but the root is not "bitmap" and both are in another namespace, so the
  // width counts as missing. Data and datasize are absent as well; the warning expected is the one
  // for the width.
  ASSERT_TRUE(not_bitmap.Parse("<results xmlns='urn:x'><width>1</width></results>", false));
  LogCapture log;
  EXPECT_FALSE(not_bitmap.ToImage().IsOk());
  EXPECT_TRUE(log.Has(wxLOG_Warning, "XmlDocument::ToImage() width element missing"));
}

}  // namespace
