#pragma once
// Entered once the channel is connected: exchanges the settings handshake
// with the Harness and, for a battery test, asks for the power state before
// the configuration is verified.

#include "controller/state.h"

namespace controller {

class ConnectedState : public IState {
 public:
  explicit ConnectedState(IController* controller);
  int Enter() override;
  int ProcessMessage() override;
};

}  // namespace controller
