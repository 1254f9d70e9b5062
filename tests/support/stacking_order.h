#pragma once
// The order in which the display stacks the top-level windows, read by
// tools we did not write: under a window manager its own list
// (_NET_CLIENT_LIST_STACKING, by xprop), on a bare X server the root
// window's children (xwininfo, topmost first).

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

// Window ids (decimal, as xdotool prints them), the topmost first.
inline std::vector<std::string> StackingTopFirst() {
  std::vector<std::string> ids;
  const ProcessResult managed = RunProcess({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
  const size_t hash = managed.output.find('#');
  if (managed.exit_code == 0 && hash != std::string::npos) {
    // "..._STACKING(WINDOW): window id # 0x..., 0x...", the bottom first.
    std::string list = managed.output.substr(hash + 1);
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream in(list);
    for (std::string id; in >> id;) ids.push_back(std::to_string(std::strtoul(id.c_str(), nullptr, 16)));
    std::reverse(ids.begin(), ids.end());
    return ids;
  }
  const ProcessResult children = RunProcess({"xwininfo", "-root", "-children"});
  std::istringstream in(children.output);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("0x");
    if (at == std::string::npos || line.find_first_not_of(' ') != at) continue;
    ids.push_back(std::to_string(std::strtoul(line.c_str() + at, nullptr, 16)));
  }
  return ids;
}

// Whether the window `upper` is stacked above `lower` (both present).
inline bool StackedAbove(const std::string& upper, const std::string& lower) {
  const std::vector<std::string> ids = StackingTopFirst();
  const auto up = std::find(ids.begin(), ids.end(), upper);
  const auto down = std::find(ids.begin(), ids.end(), lower);
  return up != ids.end() && down != ids.end() && up < down;
}

}  // namespace testing_support
