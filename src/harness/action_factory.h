#pragma once
// The one place where a request type becomes an action object.

#include <wx/event.h>

#include "harness/action.h"
#include "protocol/message_data.h"

namespace harness {

class ActionFactory {
 public:
  // The action for the request's type, constructed with the handler and the
  // completion id and given the request to read. Never fails: a type without
  // an action gets ActionInvalid. The caller owns the result.
  static Action* Create(const protocol::MessageData& request, wxEvtHandler* handler, int completion_id);

  // The class that answers a request type (for messages and tests).
  static const char* ClassNameFor(int request_type);
};

}  // namespace harness
