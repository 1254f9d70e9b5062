// Placeholders until the page builders exist: every page is empty, so a
// report holds no page yet.
#include "report/pages/page_builders.h"

namespace report::Results {

std::string BuildTitlePage(int, double, bool) { return {}; }
std::string BuildTestSummaryPage(int, double, bool) { return {}; }
std::string BuildPerformanceScoresPage(int, double, bool) { return {}; }
std::string BuildEnergyConsumptionPage(int, double, bool) { return {}; }
std::string BuildEnergyChartsPage(int, double, bool) { return {}; }
std::string BuildSystemInfoComparisonPage(int, double, bool) { return {}; }
std::string BuildAboutPage(int, double, bool) { return {}; }

}  // namespace report::Results
