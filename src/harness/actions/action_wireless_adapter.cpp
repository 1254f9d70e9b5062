/*
 * Checks the wireless adapter in stages and stops at the first one that fails. The text of a netsh
 * listing yields a GUID, the GUID selects the adapter's WMI records, and the gateway found there
 * is pinged. CheckAdapter returns the finding, which DoWork keeps in adapter_status_ for
 * WriteResponse, while the action's own status stays 0.
 */
#include "harness/actions/action_wireless_adapter.h"

#include <regex.h>
#include <wx/log.h>

#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "platform/network_interfaces.h"
#include "platform/text.h"
#include "protocol/request_types.h"
#include "system/wmi/wmi.h"

namespace harness {
namespace {

// Between the label and the colon only blanks, letters and digits may stand, which covers padding.
// The parentheses capture the groups of 8, 4, 4, 4 and 12 characters without the label; letters
// beyond F would match too.
constexpr const char* kGuidPattern =
    "GUID[[:space:][:alnum:]]*:[[:space:]]*([[:alnum:]]{8}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{4}-[[:alnum:]]{12})";

bool FirstGuid(const std::string& text, std::string* guid) {
  regex_t re;
  if (regcomp(&re, kGuidPattern, REG_EXTENDED) != 0) return false;
  regmatch_t m[2];
  const bool found = regexec(&re, text.c_str(), 2, m, 0) == 0;
  // Entry 0 is the whole match and entry 1 the captured GUID; the length is its end offset minus
  // its start.
  if (found) guid->assign(text, m[1].rm_so, m[1].rm_eo - m[1].rm_so);
  regfree(&re);
  return found;
}

// What WMI knows of the adapter: NetConnectionStatus, NetEnabled, and the
// first IPAddress and DefaultIPGateway of its configuration. A failed
// connection or query reads as empty values.
struct AdapterFacts {
  std::string connection_status;
  std::string enabled;
  std::string address;
  std::string gateway;
};

AdapterFacts LookUpAdapter(const std::string& guid) {
  AdapterFacts facts;
  sys::WMI wmi(platform::kCimv2Namespace);
  // The listing gives the GUID bare, while both queries compare it with a form in braces.
  const std::string id = sys::WmiQuoteLiteral("{" + guid + "}");
  wmi.ExecQuery("SELECT * FROM Win32_NetWorkAdapter WHERE GUID=" + id);
  // Both queries share one WMI object, so these values are read before the second query runs.
  facts.connection_status = wmi.GetValue("NetConnectionStatus");
  facts.enabled = wmi.GetValue("NetEnabled");
  wmi.ExecQuery("SELECT * FROM Win32_NetWorkAdapterConfiguration WHERE SettingID=" + id);
  facts.gateway = wmi.GetValue("DefaultIPGateway");
  facts.address = wmi.GetValue("IPAddress");
  return facts;
}

}  // namespace

ActionWirelessAdapterStatus::ActionWirelessAdapterStatus(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kWirelessAdapterStatus;
}

void ActionWirelessAdapterStatus::WriteResponse(protocol::MessageData* response) {
  Action::WriteResponse(response);
  response->SetInt("wirelssadaptertatus", adapter_status_);
  response->SetString("ipaddress", ip_address_);
  response->SetString("gateway", gateway_);
}

void ActionWirelessAdapterStatus::DoWork() {
  wxLogStatus("%s: Running action", "ActionWirelessAdapterStatus::DoWork");
  SendStatusMessage(wxString::Format(
      "%s...", platform::FromUtf8(core::Language::Translate("Verification", core::Language::kEnglish,
                                                            core::Language::GetLanguage()))));
  adapter_status_ = CheckAdapter();
  SetStatus(0);
}

int ActionWirelessAdapterStatus::CheckAdapter() {
  std::string guid;
  if (!FirstGuid(platform::ToUtf8(ExecuteCmd({"cmd", "/c", "netsh", "wlan", "show", "interfaces"})), &guid)) {
    return core::status::kNoWirelessAdapter;
  }
  const AdapterFacts facts = LookUpAdapter(guid);
  // Only these exact texts reject the adapter. After a failed lookup both are empty and pass, but
  // the gateway is empty too, so the next test returns kWirelessBadGateway.
  if (facts.connection_status == "7" || facts.enabled == "false") return core::status::kWirelessNotConnected;
  if (facts.gateway.empty() || facts.gateway == facts.address) return core::status::kWirelessBadGateway;
  // The gateway becomes one argument of ping, and only when it is an address.
  if (!platform::IsIpAddress(facts.gateway)) return core::status::kWirelessBadGateway;
  // Lower-casing the output lets a reply with "Bytes=32" match "bytes=" below.
  const std::string reply = platform::AsciiLower(platform::ToUtf8(ExecuteCmd({"cmd", "/c", "ping", facts.gateway})));
  // The gateway must stand directly before the byte count, so an error line that merely mentions
  // it is no reply. The second form accepts output that counts in octets.
  if (reply.find(facts.gateway + ": bytes=") == std::string::npos &&
      reply.find(facts.gateway + "\xC3\xBF: octets=") == std::string::npos) {
    return core::status::kWirelessGatewayNoReply;
  }
  // Filled in only after the last check, so after an earlier return the response carries no
  // addresses from this check.
  ip_address_ = platform::FromUtf8(facts.address);
  gateway_ = platform::FromUtf8(facts.gateway);
  return 0;
}

}  // namespace harness
