/*
 * Builds an ordered map from numeric status codes to fixed English texts and answers lookups in
 * it. The constructor fills the map once and both lookups only read it, so neither can add an
 * entry. The mapping runs one way: 1008 and 1020 share a text, as do 1017 and 2016, so a code
 * cannot be recovered from its text.
 */
#include "core/texts/error_message_table.h"

namespace core {

// The map sorts by code, so the order of the rows here has no effect on lookups. A code listed
// twice would compile, but only its first row would be kept, so check for the number before adding
// one. Texts split over two literals, as for 2022 and 3001, are joined into one string without a
// line break; the space ending the first piece keeps the words apart.
ErrorMessageTable::ErrorMessageTable()
    : texts_{
          // Raised by the harness and its actions.
          {1000, "Unknown Harness Error"},
          {1001, "Unable to launch script"},
          {1002, "Failed to load scenario file"},
          {1003, "Failed to load logger library"},
          {1004, "Failed to configure logger library"},
          {1005, "Unused"},
          {1006, "Unknown or missing script"},
          {1007, "Failed to call process idle tasks"},
          {1008, "Error during process idle tasks"},
          {1009, "Error in running system configuration"},
          {1010, "Error during integrity check"},
          {1011, "Error during decrypt files"},
          {1012, "Error during encrypt files"},
          {1013, "Failed to save Harness state file"},
          {1014, "Failed to remove Harness state file"},
          {1015, "Screen resolution mismatch"},
          {1016, "Error while obtaining the battery status"},
          {1017, "Error - detected AC power during battery run"},
          {1018, "Error - system went to sleep during battery run"},
          {1019, "Error - Unable to set thread execution state"},
          {1020, "Error during process idle tasks"},
          {1021, "Wireless network adapter not found"},
          {1022, "Wireless network not connected"},
          {1023, "Wireless network adapter has bad gateway"},
          {1024, "Wireless network cannot ping gateway (%s)"},
          {1025, "unable to locate volume"},
          {1029, "Error in obtaining screen resolution"},
          {1032, "Script exited unexpectedly"},
          {1033, "Error occurred while restoring system configuration"},
          {1034, "Failed to load power meter library"},
          {1035, "Failed to configure power meter library"},
          // Raised by the run controller and the application.
          {2000, "Unknown Controller Error"},
          {2001, "Failed to read sceanrio file"},
          {2002, "Invalid message id"},
          {2003, "Lost connection to the harness"},
          {2004, "Invalid response message"},
          {2005, "Unexpected response message"},
          {2006, "Failed to send message data"},
          {2007, "Failed to save Controller state file"},
          {2008, "Failed to save results file"},
          {2009, "Failed to create project folder"},
          {2010, "Unable to reconnect to Harness"},
          {2011, "Invalid transition on the current state"},
          {2012, "The benchmark run was cancelled by the user"},
          {2013, "Attempting to run in battery mode without a battery"},
          {2015, "Did not complete required iterations."},
          {2016, "Error - detected AC power during battery run"},
          // What the log says when the power-meter values cannot be written
          // for the workload scripts.
          {2017, "Failed to write power testing parameters"},
          {2018, "Error - unexpected reboot"},
          {2019, "Failed to obtain system hardware information"},
          {2020, "Failed to generate score"},
          {2022,
           "Error reading system configuration information. Changing your system language may "
           "resolve this issue."},
          // Workload-script results; 4001 is also the scenario time-out.
          {3000, "Unknown Script Error"},
          {3001,
           "Failed to initialize Adobe Premier Pro. Try rerunning the benchmark after updating "
           "your graphics driver."},
          {4000, "Unknown script error"},
          {4001, "Scenario exceeded timeout"},
      } {}

// Uses find because operator[] would insert a missing code and cannot be called on a const map.
// For 1030 find gives end(), so the result is empty; for 1013 it is the stored text. The text is
// returned by value, so it outlives a table made just for the lookup.
std::string ErrorMessageTable::GetText(int32_t code) const {
  auto it = texts_.find(code);
  return it == texts_.end() ? std::string() : it->second;
}

// No entry has an empty text, so this is false exactly when GetText returns an empty one.
bool ErrorMessageTable::Has(int32_t code) const { return texts_.count(code) != 0; }

}  // namespace core
