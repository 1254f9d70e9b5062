#pragma once
// The seven page builders of the results report. Each writes one page as a
// small XHTML-like markup document and returns its formatted text; an empty
// text means the page has nothing to show and is left out of the PDF.
//
// width_factor scales the usable page width the page sizes its tables to
// (the report passes 1.0); fixed_image_size matters only to the pages that
// place chart pictures (the report passes true).

#include <string>

namespace report::Results {

std::string BuildTitlePage(int project_id, double width_factor, bool fixed_image_size);
std::string BuildTestSummaryPage(int project_id, double width_factor, bool fixed_image_size);
std::string BuildPerformanceScoresPage(int project_id, double width_factor, bool fixed_image_size);
std::string BuildEnergyConsumptionPage(int project_id, double width_factor, bool fixed_image_size);
std::string BuildEnergyChartsPage(int project_id, double width_factor, bool fixed_image_size);
std::string BuildSystemInfoComparisonPage(int project_id, double width_factor, bool fixed_image_size);
std::string BuildAboutPage(int project_id, double width_factor, bool fixed_image_size);

}  // namespace report::Results
