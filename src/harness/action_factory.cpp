/*
 * Turns a request into the action object that answers it. A constant table, expanded from the
 * protocol's request list, pairs each request type with a class name and a function that
 * constructs that class. Create and ClassNameFor look a type up in the same table and both fall
 * back to ActionInvalid, so the reported name matches the object that is built.
 */
#include "harness/action_factory.h"

#include <type_traits>

#include "harness/actions/action_admin_check.h"
#include "harness/actions/action_check_security.h"
#include "harness/actions/action_checkpoint.h"
#include "harness/actions/action_decrypt.h"
#include "harness/actions/action_default.h"
#include "harness/actions/action_encrypt.h"
#include "harness/actions/action_get_version.h"
#include "harness/actions/action_idle.h"
#include "harness/actions/action_invalid.h"
#include "harness/actions/action_network.h"
#include "harness/actions/action_off.h"
#include "harness/actions/action_power_state.h"
#include "harness/actions/action_power_timeouts.h"
#include "harness/actions/action_prefetch.h"
#include "harness/actions/action_process_idle_tasks.h"
#include "harness/actions/action_reboot.h"
#include "harness/actions/action_run_scenario.h"
#include "harness/actions/action_screen_capture.h"
#include "harness/actions/action_set_system_time.h"
#include "harness/actions/action_sleep.h"
#include "harness/actions/action_system_config.h"
#include "harness/actions/action_system_description.h"
#include "harness/actions/action_ui_mode.h"
#include "harness/actions/action_verify_settings.h"
#include "harness/actions/action_volume_check.h"
#include "harness/actions/action_wireless_adapter.h"
#include "protocol/request_types.h"

namespace harness {
namespace {

using Creator = Action* (*)(wxEvtHandler* handler, int completion_id, int request_type);

// The classes that serve several types (or none) are told which one.
template <typename T>
Action* Make(wxEvtHandler* handler, int completion_id, int request_type) {
  // Decided at compile time, with the other branch dropped: a class that has only one of the two
  // constructors would not compile if both calls were kept. ActionDefault, for example, is given
  // the type, while ActionIdle sets its own id.
  if constexpr (std::is_constructible_v<T, wxEvtHandler*, int, int>) {
    return new T(handler, completion_id, request_type);
  } else {
    return new T(handler, completion_id);
  }
}

struct Entry {
  int request_type;
  const char* class_name;
  Creator create;
};

// The action column of the protocol's request table.
constexpr Entry kActions[] = {
#define VANTREL_ACTION_ENTRY(name, code, plan_name, action, builder) \
  {protocol::request::k##name, #action, Make<action>},
    VANTREL_REQUEST_TYPES(VANTREL_ACTION_ENTRY)
#undef VANTREL_ACTION_ENTRY
};

// The first entry with the type wins. Null means the table has none, which both callers have to
// handle.
const Entry* Find(int request_type) {
  for (const Entry& entry : kActions) {
    if (entry.request_type == request_type) return &entry;
  }
  return nullptr;
}

}  // namespace

Action* ActionFactory::Create(const protocol::MessageData& request, wxEvtHandler* handler, int completion_id) {
  const int type = request.GetType();
  const Entry* entry = Find(type);
  Action* action =
      entry != nullptr ? entry->create(handler, completion_id, type) : new ActionInvalid(handler, completion_id, type);
  // The request is read before the action is handed out, so its fields are filled in before the
  // caller can start the work.
  action->ReadRequest(request);
  return action;
}

const char* ActionFactory::ClassNameFor(int request_type) {
  const Entry* entry = Find(request_type);
  return entry != nullptr ? entry->class_name : "ActionInvalid";
}

}  // namespace harness
