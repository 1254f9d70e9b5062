#pragma once
// A registry entry (table "sysconfig_registrykeys"): a whole key (is_regkey)
// or one value, added or changed ("add_modify") or deleted ("delete").
//
// Data as text: a DWORD as signed decimal; binary data saved as base64 and,
// in new_value, "BYTES,<index>:<hex>,..." (bytes changed in place) or
// "DWORDS,<n>,..." (four bytes each, least significant first); anything else
// is a string.

#include <string>

#include "platform/registry.h"
#include "sysconfig/entry.h"

namespace sysconfig {

class SystemConfigItemWindowsRegistry : public SystemConfigEntry {
 public:
  void SetField(const std::string& column, const std::string& value) override;
  int Save() override;
  int Set() override;
  int Restore() override;
  const char* KindName() const override { return "Windows Registry Configuration"; }

  const std::string& orig_value() const { return orig_value_; }
  const std::string& orig_status() const { return orig_status_; }

  // The saved form of a key that Set deletes: the key and everything below
  // it, every value of every type verbatim (platform::FormatRegTree).
  static platform::Status DumpKey(const platform::Registry& registry, const std::string& key, std::string* dump);
  // Puts back what a saved form holds below `key`: the form above, or the
  // line form of earlier versions ("REGKEY$<key>" and
  // "VALUENAME$<key>$<name>=<type>:<data>" lines), which some databases may
  // still hold. True only when the machine holds every saved key and value
  // afterwards; what could be put back is, even when some of it could not.
  static bool LoadDump(platform::Registry* registry, const std::string& key, const std::string& dump);
  // The binary data new_value describes, applied to the present bytes (or
  // none); false for a malformed form or an index beyond the data.
  static bool BuildBinary(const std::string& new_value, const std::string* present, std::string* bytes);

 private:
  std::string FullKey() const { return hkey_ + "\\" + key_name_; }
  bool IsValueEntry() const { return is_regkey_ == 0; }
  // Whether a value of this type can be saved and restored as value_type.
  bool TypeMatches(platform::RegType type) const;
  int Store();

  int is_regkey_ = 0;  // non-zero: the entry is a whole key
  std::string sysconfig_name_, hkey_, key_name_, value_name_, new_value_, value_type_, operation_, orig_value_,
      orig_status_;
};

}  // namespace sysconfig
