#pragma once
// The report's XML: root "MsInfo", "Metadata/Version", then the categories,
// each fact a "Data" element with "Item" and "Value" (the value as CDATA).

#include <string>

#include "report_facts.h"

namespace msinfo {

std::string WriteReport(const Category& summary);

}  // namespace msinfo
