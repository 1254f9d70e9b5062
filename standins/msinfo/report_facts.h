#pragma once
// What the system information tool reports: categories of named facts, in
// the order the report lists them.

#include <string>
#include <vector>

namespace msinfo {

constexpr const char* kNotAvailable = "Not Available";

struct Fact {
  std::string item;
  std::string value;
};

struct Category {
  std::string name;
  std::vector<Fact> facts;
  std::vector<Category> children;
};

// The "System Summary" category with everything below it, gathered from
// Linux (/proc, /sys, efivars, getifaddrs) and, for the Windows identity,
// from the emulated machine's profile.
Category GatherSystemSummary();

}  // namespace msinfo
