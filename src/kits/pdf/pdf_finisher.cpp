#include "kits/pdf/pdf_finisher.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace kits::pdf {
namespace {

// A temporary file beside the target, removed unless it was renamed into place.
class AsideFile {
 public:
  explicit AsideFile(const std::string& target) : path_(target + ".XXXXXX") {
    fd_ = mkstemp(path_.data());
  }
  ~AsideFile() {
    if (fd_ >= 0) close(fd_);
    if (!renamed_ && fd_ != -1) unlink(path_.c_str());
  }
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  bool RenameTo(const std::string& target) {
    close(fd_);
    fd_ = -2;
    renamed_ = std::rename(path_.c_str(), target.c_str()) == 0;
    if (!renamed_) unlink(path_.c_str());
    return renamed_;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

void Attach(QPDF& pdf, const Attachment& attachment) {
  QPDFEmbeddedFileDocumentHelper files(pdf);
  auto stream = QPDFEFStreamObjectHelper::createEFStream(pdf, attachment.bytes);
  auto spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, attachment.name, stream);
  if (!attachment.description.empty()) spec.setDescription(attachment.description);
  files.replaceEmbeddedFile(attachment.name, spec);
}

void Protect(QPDFWriter& writer, const Protection& protection) {
  const int p = protection.permissions;
  const qpdf_r3_print_e print = (p & kPermissionPrintHighResolution) ? qpdf_r3p_full
                                : (p & kPermissionPrint)             ? qpdf_r3p_low
                                                                     : qpdf_r3p_none;
  writer.setR4EncryptionParametersInsecure(protection.user_password.c_str(), protection.owner_password.c_str(),
                                           (p & kPermissionExtract) != 0, (p & kPermissionCopy) != 0,
                                           (p & kPermissionAssemble) != 0, (p & kPermissionAnnotate) != 0,
                                           (p & kPermissionFillForms) != 0, (p & kPermissionModify) != 0, print,
                                           /*encrypt_metadata=*/true, /*use_aes=*/true);
}

}  // namespace

bool FinishPdf(const std::string& pdf, const std::vector<Attachment>& attachments, const Protection* protection,
               const std::string& path, std::string* error) {
  AsideFile aside(path);
  if (!aside.ok()) {
    *error = "cannot create a file beside " + path;
    return false;
  }
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("document", pdf.data(), pdf.size());
    for (const auto& attachment : attachments) Attach(document, attachment);
    QPDFWriter writer(document, aside.path().c_str());
    // A fresh document identifier each time: two reports never share one.
    writer.setStaticID(false);
    if (protection != nullptr) Protect(writer, *protection);
    writer.write();
  } catch (const std::exception& e) {
    *error = std::string("cannot write the PDF: ") + e.what();
    return false;
  }
  chmod(aside.path().c_str(), 0644);
  if (!aside.RenameTo(path)) {
    *error = "cannot move the PDF into place at " + path;
    return false;
  }
  return true;
}

}  // namespace kits::pdf
