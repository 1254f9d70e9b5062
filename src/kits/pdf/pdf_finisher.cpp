/*
 * Turns a finished PDF held in memory into the file on disk. The target is claimed through the
 * AsideFile first, so an unusable path fails before any PDF work. qpdf then parses the bytes,
 * takes in the attachments and the encryption, and writes the result to a second memory buffer.
 * The caller's hook sees exactly those bytes and can still stop the save; only after that are they
 * placed. Each failure path returns false, and qpdf's exceptions end here as error text.
 */
#include "kits/pdf/pdf_finisher.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

#include "kits/pdf/aside_file.h"

namespace kits::pdf {
namespace {

void Attach(QPDF& pdf, const Attachment& attachment) {
  QPDFEmbeddedFileDocumentHelper files(pdf);
  auto stream = QPDFEFStreamObjectHelper::createEFStream(pdf, attachment.bytes);
  auto spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, attachment.name, stream);
  if (!attachment.description.empty()) spec.setDescription(attachment.description);
  // The name is the key in the document's embedded-file table, so a later attachment with the same
  // name replaces the earlier one.
  files.replaceEmbeddedFile(attachment.name, spec);
}

void Protect(QPDFWriter& writer, const Protection& protection) {
  const int p = protection.permissions;
  // The high-resolution bit is tested first and suffices alone: 2048 or 2052 gives full printing,
  // 4 gives low resolution, and 16 (copy only) gives none.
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
               const std::string& path, std::string* error, const BeforePlacing& before_placing) {
  AsideFile aside(path);
  if (!aside.ok()) {
    *error = aside.error();
    return false;
  }
  // qpdf builds the file in memory: its own file output leaves the last
  // flush and the close unchecked, and every call to the file is ours.
  std::string bytes;
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    // qpdf reads from this buffer without copying it, so `pdf` has to stay unchanged until
    // `document` is gone.
    document.processMemoryFile("document", pdf.data(), pdf.size());
    for (const auto& attachment : attachments) Attach(document, attachment);
    QPDFWriter writer(document);
    writer.setOutputMemory();
    // A fresh document identifier each time: two reports never share one.
    writer.setStaticID(false);
    // Encryption has to be set before write(), which produces the output with the settings it
    // finds.
    if (protection != nullptr) Protect(writer, *protection);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // Copied out because the writer and its buffer end with this block, while the hook and the
    // placing below still need the bytes.
    bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    *error = std::string("cannot write the PDF: ") + e.what();
    return false;
  }
  if (before_placing && !before_placing(bytes)) {
    *error = "the document was not placed: its maker refused it";
    return false;
  }
  return aside.Place(bytes, 0644, error);
}

}  // namespace kits::pdf
