/*
 * Keeps the report document and picks the reader that answers questions about it. The node
 * constructor and a successful full query both end in SelectParser, which builds an MSInfo32
 * reader when root_path_ is found and a SysDesParseNULL one otherwise. The section writers add to
 * the document through AddSection, whose result is not OK when there is no parent, so they test it
 * before writing.
 */
#include "system/description/sys_des_controller.h"

#include "platform/child_process.h"
#include "platform/clock.h"
#include "system/description/msinfo32.h"

namespace sys {

SysDesController::SysDesController() = default;

SysDesController::SysDesController(const core::Xml2Node& node) : document_(std::make_unique<core::Xml2Document>()) {
  document_->SetVersion("1.0");
  core::Xml2Node copy;
  copy.Copy(node);
  document_->SetRoot(copy);
  SelectParser();
}

SysDesController::~SysDesController() {
  // The reader borrows the document: it goes first.
  reader_.reset();
  document_.reset();
}

std::string SysDesController::GetMemorySize() { return reader_ ? reader_->GetMemorySize() : std::string(); }

std::string SysDesController::GetAvailablePhysicalMemory() {
  return reader_ ? reader_->GetAvailablePhysicalMemory() : std::string();
}

void SysDesController::SelectParser() {
  version_.clear();
  reader_.reset();
  if (!document_) return;
  core::Xml2Node root = document_->XPath(root_path_);
  if (document_->GetRoot().IsOk() && root.IsOk()) {
    reader_ = std::make_unique<MSInfo32>(document_.get());
    version_ = document_->XPath(root, "Metadata/Version").GetContent();
  } else {
    reader_ = std::make_unique<SysDesParseNULL>(document_.get());
  }
}

std::string SysDesController::GetXml() const {
  // A missing or unusable document gives empty text, so callers need no check of their own.
  return document_ && document_->IsOk() ? document_->ToString(false) : std::string();
}

core::Xml2Node SysDesController::SectionParent() const {
  return document_ ? document_->XPath(root_path_) : core::Xml2Node();
}

core::Xml2Node SysDesController::AddSection(const std::string& name) {
  core::Xml2Node parent = SectionParent();
  return parent.IsOk() ? parent.AddChild(name) : core::Xml2Node();
}

void SysDesController::Sleep(int seconds) const {
  if (sleeper_) {
    sleeper_(seconds);
  } else {
    // The platform call counts in milliseconds and sleeper_ in seconds: 5 is passed on as 5000.
    platform::SleepScaled(seconds * 1000);
  }
}

}  // namespace sys
