/*
 * Reads the emulated machine's proxy settings from its name=value file into the caller's struct,
 * where a file that does not exist means a direct connection.
 */
#include "platform/internet_options.h"

#include "platform/key_value_file.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"

namespace platform {

Status QueryInternetProxyOptions(InternetProxyOptions* options) {
  const std::string path = MachinePath("windows/internet");
  if (path.empty()) return Status::NotFound("no machine root");
  *options = InternetProxyOptions();
  KeyValues values;
  Status s = ReadKeyValueFile(path, &values);
  if (s.IsNotFound()) return Status::Ok();  // never set: no proxy
  if (!s.ok()) return s;
  // Without this check a missing flags line would replace the direct default with whatever an
  // empty text parses to.
  if (values.count("flags") != 0) options->flags = static_cast<uint32_t>(ParseLeadingInt64(values["flags"]));
  options->proxy_server = values["proxy_server"];
  options->autoconfig_url = values["autoconfig_url"];
  return Status::Ok();
}

}  // namespace platform
