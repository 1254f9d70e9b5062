#pragma once
// One change of a system-configuration item: Save records what the machine
// has now (in the entry and in its row's saved-value columns), Set applies the
// new state, Restore puts the saved state back. Each answers 0 for success.
//
// Saved values are kept from the first Save until a restore forgets them: a
// second Save (a retry, or an apply run again after a crash) must not take
// the changed machine for the original. An entry that was never saved
// restores nothing.

#include <string>

namespace sysconfig {

class SystemConfigEntry {
 public:
  virtual ~SystemConfigEntry() = default;
  // One column of the entry's row; unknown columns are ignored.
  virtual void SetField(const std::string& column, const std::string& value) = 0;
  virtual int Save() = 0;
  virtual int Set() = 0;
  virtual int Restore() = 0;
  // "PowerPlan configuration", "Windows Registry Configuration", ... as the
  // item names the kind in its messages.
  virtual const char* KindName() const = 0;
  int sysconfig_id() const { return sysconfig_id_; }

 protected:
  int sysconfig_id_ = 0;
};

}  // namespace sysconfig
