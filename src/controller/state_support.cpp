#include "controller/state_support.h"

#include "core/tables/project.h"
#include "core/tables/state.h"

namespace controller {

int CurrentProjectId() { return core::State::GetInt("project_id"); }

void RecordError(int code, const std::string& text) { core::Project::SetError(CurrentProjectId(), code, text); }

bool SendRequest(IController* controller, const harness::MessageData& record) {
  harness::Message* channel = controller->GetChannel();
  return channel != nullptr && channel->Send(record, true);
}

}  // namespace controller
