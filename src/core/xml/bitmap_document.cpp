// The "bitmap" document: the exchange form of a picture (screen captures,
// error screenshots). Root "bitmap" with "data" (the JPEG bytes in base64,
// one CDATA section), "width", "height" and "datasize" (the JPEG's bytes).

#include <libxml/tree.h>
#include <wx/base64.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <vector>

#include "core/utilities/image_handlers.h"
#include "core/xml/jpeg_header.h"
#include "core/xml/xml2_document.h"
#include "core/xml/xml2_schema.h"
#include "platform/numbers.h"

namespace core {
namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The byte count that a base64 text of this form decodes to; -1 when its
// length cannot be base64 at all.
long long DecodedLength(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return -1;
  size_t padding = 0;
  if (text[text.size() - 1] == '=') ++padding;
  if (text[text.size() - 2] == '=') ++padding;
  return static_cast<long long>(text.size() / 4 * 3 - padding);
}

wxImage DecodingError() {
  wxLogWarning("XmlDocument::ToImage() error decoding image data");
  return wxImage();
}

}  // namespace

bool Xml2Document::FromImage(const wxImage& picture, bool validate) {
  if (!picture.IsOk()) return false;
  EnsureImageHandlers();
  wxMemoryOutputStream stream;
  {
    wxLogNull quiet;  // a failure is reported through the result
    if (!picture.SaveFile(stream, wxBITMAP_TYPE_JPEG)) return false;
  }
  std::vector<unsigned char> jpeg(stream.GetSize());
  if (jpeg.empty() || stream.CopyTo(jpeg.data(), jpeg.size()) != jpeg.size()) return false;
  const std::string base64 = wxBase64Encode(jpeg.data(), jpeg.size()).ToStdString();

  xmlDocPtr doc = xmlNewDoc(X("1.0"));
  if (doc == nullptr) return false;
  xmlNodePtr root = xmlNewDocNode(doc, nullptr, X("bitmap"), nullptr);
  xmlDocSetRootElement(doc, root);
  xmlNodePtr data = xmlNewChild(root, nullptr, X("data"), nullptr);
  xmlAddChild(data, xmlNewCDataBlock(doc, X(base64.c_str()), static_cast<int>(base64.size())));
  xmlNewTextChild(root, nullptr, X("width"), X(platform::FormatInt(picture.GetWidth()).c_str()));
  xmlNewTextChild(root, nullptr, X("height"), X(platform::FormatInt(picture.GetHeight()).c_str()));
  xmlNewTextChild(root, nullptr, X("datasize"), X(platform::FormatInt(static_cast<long long>(jpeg.size())).c_str()));

  Replace(doc);
  encoding_.clear();
  valid_ = true;
  if (validate) valid_ = Xml2Schema(this).Validate();
  return IsOk();
}

wxImage Xml2Document::ToImage() const {
  static const char* const kParts[] = {"width", "height", "datasize", "data"};
  Xml2Node nodes[4];
  for (int i = 0; i < 4; ++i) {
    nodes[i] = XPath(std::string("/bitmap/") + kParts[i]);
    if (!nodes[i].IsOk()) {
      wxLogWarning("XmlDocument::ToImage() %s element missing", kParts[i]);
      return wxImage();
    }
  }
  const int width = platform::ParseLeadingInt(nodes[0].GetContent());
  const int height = platform::ParseLeadingInt(nodes[1].GetContent());
  const int datasize = platform::ParseLeadingInt(nodes[2].GetContent());
  std::string data = nodes[3].GetContent();
  while (!data.empty() && (data.back() == ' ' || data.back() == '\t' || data.back() == '\n' || data.back() == '\r')) {
    data.pop_back();
  }

  // The stated size must agree with the data before anything is allocated
  // for it.
  if (width <= 0 || height <= 0 || datasize <= 0 || DecodedLength(data) != datasize) return DecodingError();
  std::vector<unsigned char> jpeg(static_cast<size_t>(datasize));
  size_t decoded = wxBase64Decode(jpeg.data(), jpeg.size(), data.data(), data.size(), wxBase64DecodeMode_Strict);
  if (decoded != static_cast<size_t>(datasize)) return DecodingError();
  int frame_width = 0, frame_height = 0;
  if (!ReadJpegFrameSize(jpeg.data(), jpeg.size(), &frame_width, &frame_height) || frame_width != width ||
      frame_height != height) {
    return DecodingError();
  }

  EnsureImageHandlers();
  wxImage picture;
  bool loaded;
  {
    wxLogNull quiet;  // the decoder's own complaints; ours follows
    wxMemoryInputStream stream(jpeg.data(), jpeg.size());
    loaded = picture.LoadFile(stream, wxBITMAP_TYPE_JPEG);
  }
  if (!loaded || !picture.IsOk() || picture.GetWidth() != width || picture.GetHeight() != height)
    return DecodingError();
  return picture;
}

}  // namespace core
