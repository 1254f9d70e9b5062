/*
 * Picks an icon by exact, case-sensitive name match and leaves reading the picture to
 * ui::Resources.
 */
#include "app/widgets/icon_resources.h"

#include "ui/resources.h"

namespace app {

wxIcon LoadIconResource(const std::string& name) {
  if (name == kProgramIconResource) return ui::Resources::ProgramIcon();
  if (name == kRunIconResource) return ui::Resources::RunIcon();
  return wxIcon();
}

}  // namespace app
