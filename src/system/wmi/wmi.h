#pragma once
// The WMI query client: one WQL query at a time against one namespace of the
// emulated machine's WMI service (platform/wmi/wmi_provider.h), with the
// result objects' properties handed back as text.
//
// Every caller makes its own client, runs a query, reads properties and
// destroys it; nothing is shared. A client belongs to the thread that made
// it (its COM initialisation is that thread's) and takes no lock.
//
// Failures are values: Connect and ExecQuery answer false, GetValue the
// empty text, GetValues an empty list; the messages go to the verbose log,
// without a class tag. A text that goes into a query is quoted with
// WmiQuoteLiteral, never spliced in.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/wmi/wmi_provider.h"
#include "platform/wmi/wql.h"

namespace sys {

// The one way to put a text into a query: a single-quoted literal that reads
// back as exactly the text.
inline std::string WmiQuoteLiteral(const std::string& text) { return platform::QuoteWqlLiteral(text); }

class WMIBase {
 public:
  // Stores the namespace; connects nothing.
  explicit WMIBase(std::string name_space);
  // Releases the result set and the connection and undoes this client's COM
  // initialisation when it is still in force.
  virtual ~WMIBase();
  WMIBase(const WMIBase&) = delete;
  WMIBase& operator=(const WMIBase&) = delete;

  // Initialises COM for this client and opens the namespace.
  bool Connect();
  // A new query replaces the previous result set.
  bool ExecQuery(const std::string& wql);
  // One property of one result object, converted to text by WMI's types:
  // strings whole (UTF-8, never cut), I8 "%lld", I4 "%ld", I2 "%d", UI1 "%d",
  // R4/R8 "%f", BOOL "true"/"false", a string array its first element; any
  // other type, and a property the object lacks, the empty text.
  std::string GetPropertyString(const platform::WmiObject& object, const std::string& property) const;
  // Releases the connection and undoes this client's COM initialisation.
  void Disconnect();
  // Reads the result objects into a derived collector's own lists.
  virtual bool Collect() { return false; }

 protected:
  // Walks the result set: the next object, false at its end (or when there
  // is none).
  bool NextObject(const platform::WmiObject** object);
  void ResetEnumerator() { position_ = 0; }
  bool HasResult() const { return has_result_; }

 private:
  std::string namespace_;
  platform::WmiProvider provider_;
  bool connected_ = false;
  bool com_initialized_ = false;
  bool has_result_ = false;
  std::vector<platform::WmiObject> results_;
  size_t position_ = 0;
};

class WMI : public WMIBase {
 public:
  // Connects at once; a failed connection leaves a client that answers
  // every read with an empty result.
  explicit WMI(std::string name_space);

  bool IsConnected() const { return connected_; }
  bool ExecQuery(const std::string& wql) { return WMIBase::ExecQuery(wql); }
  // The first non-empty value of the property over the result objects.
  std::string GetValue(const std::string& property);
  // The property of every result object, empty values included.
  std::vector<std::string> GetValues(const std::string& property);

 private:
  bool connected_ = false;
};

}  // namespace sys
