#pragma once
// A page builder's markup as the PDF kit's markup writer takes it: the body's
// children only, with the two named entities the builders use resolved
// ("&reg;" dropped, "&nbsp;" a plain blank), any head removed and the
// "cellspacing" the writer does not take left out. Escaped data ("&amp;",
// "&lt;") stays escaped. GUI thread only (it parses with the XML layer).

#include <string>

namespace report {

std::string MarkupForWriter(const std::string& page);

}  // namespace report
