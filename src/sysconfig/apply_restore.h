#pragma once
// Saving, applying and restoring a project's system configuration: the item
// set loaded from the database, the factory that picks an item's class by
// name, and SystemConfigApp, whose Apply saves every enabled item before it
// sets any, and whose Restore undoes them in reverse order and then forgets
// the saved state.

#include <memory>
#include <string>
#include <vector>

#include "sysconfig/item.h"

namespace sysconfig {

using SystemConfigItemList = std::vector<std::unique_ptr<SystemConfigItem>>;

class SystemConfigItemSet {
 public:
  int GetCount() const { return static_cast<int>(items_.size()); }
  // Null below 0 or at or beyond the count.
  SystemConfigItem* Item(int index) const;
  void Append(std::unique_ptr<SystemConfigItem> item) { items_.push_back(std::move(item)); }
  // False when the items or their entries could not all be read: the set
  // then holds only what was read.
  bool IsComplete() const { return complete_; }
  void MarkIncomplete() { complete_ = false; }

 private:
  SystemConfigItemList items_;
  bool complete_ = true;
};

// What a restore could not put back.
struct RestoreFailures {
  bool unread = false;             // the items or their entries could not be read
  std::vector<std::string> items;  // each failed item as "name (description)"
  bool Any() const { return unread || !items.empty(); }
};

class SystemConfigItemFactory {
 public:
  // A SystemConfigPowerScheme for "PowerScheme", else a plain item.
  static std::unique_ptr<SystemConfigItem> Create(const std::string& name);
};

// The items of the project (the templates for a project id of 0 or below)
// that the running Windows version keeps, with their entries.
std::unique_ptr<SystemConfigItemSet> LoadSystemConfigItems(int project_id);

// Mode 0 Save, 1 Set, 2 Restore over the enabled items in set order; 0, or
// the first failing item's result (later items are not run).
int RunConfigItems(const SystemConfigItemSet& set, int mode);

// The task scheduler stand-in needs no COM; kept so that callers read as
// they do on Windows. Always true.
bool InitializeCom();

class SystemConfigApp {
 public:
  virtual ~SystemConfigApp() = default;
  // True when every enabled item was saved and set.
  virtual bool Apply(int project_id);
  // True when a restore failed. Every enabled item is restored even after a
  // failure; the saved state is forgotten only after a complete restore, so
  // that what could not be put back is not lost.
  virtual bool Restore(int project_id);
  // The same, telling what failed.
  RestoreFailures RestoreItems(int project_id);
};

}  // namespace sysconfig
