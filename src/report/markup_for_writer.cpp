/*
 * Makes the page's text parseable, removes the head through the XML tree, then strips the wrapper
 * tags from the serialised text by plain replacement.
 */
#include "report/markup_for_writer.h"

#include "core/xml/xml2_document.h"

namespace report {
namespace {

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contained the searched text
  // would not be matched again.
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

}  // namespace

std::string MarkupForWriter(const std::string& page) {
  std::string text = page;
  // Undeclared entities would not parse as XML.
  ReplaceAll(&text, "&reg;", "");
  ReplaceAll(&text, "&nbsp;", " ");
  core::Xml2Document doc;
  doc.Parse(text, true);
  core::Xml2Node html = doc.XPath("/html");
  core::Xml2Node head = doc.XPath("/html/head");
  // Both nodes are checked because a page may have no head.
  if (html.IsOk() && head.IsOk()) html.RemoveChild(head);
  std::string body = doc.ToString(false);
  for (const char* wrapper : {"<?xml version=\"1.0\"?>", "</xml>", "<html>", "</html>", "<body>", "</body>",
                              " cellspacing=\"0\""}) {
    ReplaceAll(&body, wrapper, "");
  }
  return body;
}

}  // namespace report
