#pragma once
// "decrypt": makes the scenario's protected files (table
// scenario_encrypt) runnable. Each file's protected form is moved aside to
// path + ".enc" and decrypted into the path. Files left decrypted by an
// earlier run, of any scenario, get their protected form back first.
//
// The first file that cannot be moved aside or decrypted (missing, damaged,
// truncated, made with other secrets) fails the request with 1011, after
// every file decrypted so far, and that one, have their protected form back:
// no plaintext, whole or partial, is left. A request that names no scenario,
// or one the scenario table does not hold, fails with 1011 too. A file
// whose decrypted mark the database does not take is not touched, and the
// request fails with 1013: the failure is the database's, not the file's.

#include "core/crypto/file_cipher.h"
#include "core/texts/message_codes.h"
#include "harness/actions/workload_file_action.h"
#include "protocol/request_types.h"

namespace harness {

class ActionDecrypt : public WorkloadFileAction {
 public:
  static constexpr int kActionId = protocol::request::kDecrypt;
  ActionDecrypt(wxEvtHandler* handler, int completion_id);
  void DoWork() override;

 private:
  // Decrypts one row's file; answers 0 or the status the request fails with.
  int DecryptRow(int id, const core::FileCipherSecrets& secrets);
  // Puts back the protected form of every decrypted file, then sets the
  // failure's status (1011 unless told otherwise).
  void FailAndRestore(int status = core::status::kDecryptFailed);
};

}  // namespace harness
