#pragma once
// Whether the end of a run puts the machine's configuration back. The
// plan's restore row and the run's last end both ask here, so that they
// never disagree.

namespace sysconfig {

// True unless the project's setting "restore_sysconfig" says false: "0"
// (what the command line's "disablerestoresc" stores) or "false" in any
// letter case. Any other value, and a setting that is missing, NULL or
// cannot be read, chose nothing: the machine goes back as it was found, and
// the log says why, naming a value that is neither true nor false.
bool RestoresAtRunEnd(int project_id);

}  // namespace sysconfig
