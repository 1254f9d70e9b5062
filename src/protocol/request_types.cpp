/*
 * Turns the request table into a lookup from plan name to request number, built on the first call
 * and shared by later ones.
 */
#include "protocol/request_types.h"

#include <map>

namespace protocol {
namespace {

const std::map<std::string, int>& PlanNames() {
  static const std::map<std::string, int> names = [] {
    std::map<std::string, int> built;
#define VANTREL_PLAN_NAME(name, code, plan_name, action, builder) \
  if (const char* text = plan_name) built.emplace(text, code);
    VANTREL_REQUEST_TYPES(VANTREL_PLAN_NAME)
#undef VANTREL_PLAN_NAME
    return built;
  }();
  return names;
}

}  // namespace

int LookupActionMessageId(const std::string& name) {
  const auto& names = PlanNames();
  auto found = names.find(name);
  return found == names.end() ? 0 : found->second;
}

}  // namespace protocol
