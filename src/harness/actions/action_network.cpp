/*
 * Takes the machine's interfaces off the network by giving them fixed addresses, and later puts
 * their recorded settings back, both by running netsh. The two actions share only a file: disable
 * appends a marker line and netsh's own output for each interface, and enable parses that text
 * into netsh commands. The file stands for the original settings, so disable writes it before it
 * changes an interface and keeps what is already there, and enable deletes it only once every
 * interface has been restored. Problems are logged and leave the status at 0.
 */
#include "harness/actions/action_network.h"

#include <regex.h>
#include <unistd.h>

#include <wx/log.h>

#include <cctype>
#include <sstream>

#include "core/translation/language.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/network_interfaces.h"
#include "platform/process.h"
#include "platform/text.h"
#include "protocol/request_types.h"

namespace harness {
namespace {

// Skips up to three leading words, the columns before the name, and captures the rest. "Enabled
// Connected  Dedicated  Ethernet 2" gives "Ethernet 2".
constexpr const char* kListingName =
    "^[[:alnum:]]*[[:space:]]*[[:alnum:]]*[[:space:]]*[[:alnum:]]*[[:space:]]*([[:alnum:][:space:]-]+)";
// The marker line that disable writes ahead of each interface's settings. It is anchored at the
// start, so callers strip leading blanks first.
constexpr const char* kNameLine = "^interfacename:([[:alnum:][:space:]-]+)$";
// Beginnings of the heading row in several languages and of the dashed rule below it. Both would
// match kListingName and be taken for interfaces.
constexpr const char* kSkippedPrefixes[] = {"---", "Admin State", "\xC3\x89tat admin", "Verw.-status", "Estado adm",
                                           "Estado admin"};

// A compiled POSIX extended expression.
class Regex {
 public:
  // A pattern that does not compile leaves ok_ false: Group1 then answers false, and the
  // destructor has nothing to free.
  explicit Regex(const std::string& pattern) { ok_ = regcomp(&re_, pattern.c_str(), REG_EXTENDED) == 0; }
  ~Regex() {
    if (ok_) regfree(&re_);
  }
  // Not copyable, because two copies would free the same compiled expression.
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  // Group 1 of the first match, or false.
  bool Group1(const std::string& text, std::string* group) const {
    regmatch_t m[2];
    if (!ok_ || regexec(&re_, text.c_str(), 2, m, 0) != 0) return false;
    if (group != nullptr) group->assign(text, m[1].rm_so, m[1].rm_eo - m[1].rm_so);
    return true;
  }

 private:
  regex_t re_;
  bool ok_ = false;
};

// A label as a literal inside an expression: a translated text with
// characters such as "(" or "." must match only itself.
std::string Literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Also removes the "\r" that getline leaves on lines ending in "\r\n". The cast is needed because
// isspace is undefined for negative values, which bytes of UTF-8 text can be.
std::string TrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(TrimRight(line));
  return lines;
}

// netsh with its arguments, its output and whether it succeeded.
bool RunNetsh(const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> argv{"netsh"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string line;
  // The quoted line is only for the log; the command gets its arguments as a list, so a name with
  // spaces stays one argument.
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + ("\"" + a + "\"");
  wxLogStatus("%s", platform::FromUtf8(line));
  platform::RunOptions options;
  platform::RunResult result;
  platform::Status s = platform::RunCommand(argv, options, &result);
  // The output is handed over even when the command fails; the return value alone tells success.
  if (output != nullptr) *output = result.output;
  return s.ok() && result.exit_status == 0;
}

std::string Translate(const std::string& english) {
  return core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage());
}

std::vector<std::string> RecordedNames(const std::string& saved) {
  std::vector<std::string> names;
  Regex name_line(kNameLine);
  for (const std::string& line : Lines(saved)) {
    std::string name;
    std::string trimmed = line;
    // On a line of blanks only, the search gives npos and the whole line is erased, so it simply
    // does not match.
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    if (name_line.Group1(trimmed, &name)) names.push_back(TrimRight(name));
  }
  return names;
}

}  // namespace

ActionConfigureNetwork::ActionConfigureNetwork(wxEvtHandler* handler, int completion_id)
    : ActionNormal(handler, completion_id) {
  action_id_ = protocol::request::kConfigureNetwork;
}

void ActionConfigureNetwork::DoWork() {
  wxLogStatus("%s: Running action", "ActionConfigureNetwork::DoWork");
  SetStatus(0);
}

std::string ActionConfigureNetwork::SavedConfigurationPath() { return platform::ExpandPath("%BENCHMARK_DIR%/bin/netsh_config"); }
std::string ActionConfigureNetwork::InterfaceListPath() {
  return platform::ExpandPath("%BENCHMARK_DIR%/bin/netsh_interface");
}

void ActionConfigureNetwork::SendVerificationStatus() {
  SendStatusMessage(wxString::Format("%s...", platform::FromUtf8(Translate("Verification"))));
}

ActionDisableNetwork::ActionDisableNetwork(wxEvtHandler* handler, int completion_id)
    : ActionConfigureNetwork(handler, completion_id) {
  // Replaces the id that the base class constructor has just set.
  action_id_ = protocol::request::kDisableNetwork;
}

std::vector<std::string> ActionDisableNetwork::ListedInterfaces(const std::string& listing) {
  std::vector<std::string> names;
  Regex row(kListingName);
  for (const std::string& line : Lines(listing)) {
    wxLogStatus("%s", platform::FromUtf8(line));
    if (line.empty()) continue;
    bool skipped = false;
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    for (const char* prefix : kSkippedPrefixes) skipped = skipped || line.rfind(prefix, 0) == 0;
    std::string name;
    if (skipped || !row.Group1(line, &name)) continue;
    names.push_back(name);
  }
  return names;
}

void ActionDisableNetwork::DoWork() {
  wxLogStatus("%s: Running action", "ActionDisableNetwork::DoWork");
  SetStatus(0);
  SendVerificationStatus();
  const std::string saved_path = SavedConfigurationPath();
  const std::string list_path = InterfaceListPath();
  platform::MakeDirectories(platform::ExpandPath("%BENCHMARK_DIR%/bin"));
  unlink(list_path.c_str());

  std::string listing;
  RunNetsh({"interface", "show", "interface"}, &listing);
  platform::WriteFileAtomically(list_path, listing);

  // A configuration saved by an earlier disable is kept: it holds what the
  // interfaces had before the machine was first taken off the network.
  std::string saved;
  const platform::Status read = platform::ReadFile(saved_path, &saved);
  if (read.ok()) {
    wxLogStatus("%s", "keeping the network configuration saved before");
  } else if (!read.IsNotFound()) {
    // Unread, it would be written over with this start's interfaces alone,
    // and the originals it holds would be lost.
    wxLogError("%s: the network configuration saved before cannot be read (%s); the interfaces are left as they are",
               "ActionDisableNetwork::DoWork", platform::FromUtf8(read.message()));
    return;
  }
  // Interfaces already in the file are not recorded again: by now they may hold the address set by
  // an earlier disable, which must not pass for the original.
  const std::vector<std::string> recorded = RecordedNames(saved);

  std::vector<std::string> enabled;
  platform::NetworkInterfaces network;
  for (const std::string& name : ListedInterfaces(listing)) {
    platform::NetworkInterface found;
    // Only interfaces that the system finds and reports as enabled are changed; one that is not
    // found is logged as disabled.
    if (network.Find(name, &found).ok() && found.enabled) {
      wxLogStatus("interface \"%s\" is enabled", platform::FromUtf8(name));
      enabled.push_back(name);
    } else {
      wxLogStatus("interface \"%s\" is disabled", platform::FromUtf8(name));
    }
  }
  wxLogStatus("before remove interface file: %d", static_cast<int>(enabled.size()));
  unlink(list_path.c_str());

  for (size_t k = 0; k < enabled.size(); ++k) {
    const std::string& name = enabled[k];
    bool known = false;
    for (const std::string& r : recorded) known = known || platform::EqualsIgnoringAsciiCase(r, name);
    if (!known) {
      std::string config;
      RunNetsh({"interface", "ip", "show", "config", name}, &config);
      // The block is added to the earlier text and the whole file is written again, so earlier
      // records stay in it. The name and the settings that follow are what ReadSavedConfiguration
      // looks for.
      saved += "interfacename:" + name + " \r\n" + config;
      // The interface is recorded on disk before it is changed.
      if (!platform::WriteFileAtomically(saved_path, saved).ok()) {
        wxLogError("%s: cannot save the configuration of \"%s\"; leaving it as it is", "ActionDisableNetwork::DoWork",
                   platform::FromUtf8(name));
        continue;
      }
    }
    RunNetsh({"interface", "ip", "set", "address", "name=" + name, "static", "169.253.1." + std::to_string(2 * k + 1)},
             nullptr);
  }
}

ActionEnableNetwork::ActionEnableNetwork(wxEvtHandler* handler, int completion_id)
    : ActionConfigureNetwork(handler, completion_id) {
  action_id_ = protocol::request::kEnableNetwork;
}

// Gives one Restoration for each marker line, built from the lines up to the next marker. Where no
// usable command can be made, netsh_args stays empty, which the caller counts as not restored.
std::vector<ActionEnableNetwork::Restoration> ActionEnableNetwork::ReadSavedConfiguration(const std::string& text,
                                                                                          const Labels& labels) {
  std::vector<Restoration> out;
  Regex name_line(kNameLine);
  Regex dhcp_line("^[[:space:]]*" + Literal(labels.dhcp) + ":(.+)");
  Regex address_line("^[[:space:]]*" + Literal(labels.address) + ":(.+)");
  Regex mask_line("^[[:space:]]*" + Literal(labels.prefix) + ":.+\\(" + Literal(labels.mask) + " (.+)\\)");
  Regex gateway_line("^[[:space:]]*" + Literal(labels.gateway) + ":(.+)");
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size();) {
    std::string line = lines[i];
    line.erase(0, line.find_first_not_of(" \t"));
    std::string name;
    if (!name_line.Group1(line, &name)) {
      ++i;
      continue;
    }
    name = platform::Trim(name);
    wxLogStatus("interface name --%s--", platform::FromUtf8(name));
    std::string dhcp;
    std::vector<std::string> addresses, masks, gateways;
    for (++i; i < lines.size(); ++i) {
      std::string next = lines[i];
      std::string trimmed = next;
      trimmed.erase(0, trimmed.find_first_not_of(" \t"));
      // Stops with i still on the next marker, so the outer loop starts the next interface there.
      if (name_line.Group1(trimmed, nullptr)) break;
      std::string value;
      if (dhcp_line.Group1(next, &value)) {
        dhcp = platform::Trim(value);
        if (dhcp != "Yes" && dhcp != "No") {
          // netsh answers in the system's language, so the word is turned back into English for
          // the comparisons with "Yes" and "No" below.
          dhcp = core::Language::Translate(dhcp, core::Language::GetLanguage(), core::Language::kEnglish);
        }
        wxLogStatus("dhcp: %s", platform::FromUtf8(dhcp));
      } else if (address_line.Group1(next, &value)) {
        addresses.push_back(platform::Trim(value));
      } else if (mask_line.Group1(next, &value)) {
        masks.push_back(platform::Trim(value));
      } else if (gateway_line.Group1(next, &value)) {
        gateways.push_back(platform::Trim(value));
      }
    }
    Restoration r;
    r.name = name;
    if (dhcp == "Yes") {
      r.netsh_args = {"interface", "ip", "set", "address", name, "dhcp"};
    } else if (dhcp == "No") {
      // A fixed configuration needs at least one address, and a single value that does not parse
      // rejects the whole command, so an interface is never set from part of its record. Masks and
      // gateways may be absent.
      bool valid = !addresses.empty();
      std::vector<std::string> args{"interface", "ip", "set", "address", name, "static"};
      for (const std::string& a : addresses) {
        valid = valid && platform::IsIpv4Address(a);
        args.push_back("address=" + a);
      }
      for (const std::string& m : masks) {
        valid = valid && platform::IsIpv4Mask(m);
        args.push_back("mask=" + m);
      }
      for (const std::string& g : gateways) {
        valid = valid && platform::IsIpv4Address(g);
        args.push_back("gateway=" + g);
      }
      if (valid) {
        r.netsh_args = args;
      } else {
        wxLogWarning("recorded addresses of \"%s\" are not IPv4 addresses; not restored", platform::FromUtf8(name));
      }
    } else {
      wxLogStatus("warning enable to generate netsh commnad for this network adapter \"%s\"", platform::FromUtf8(name));
    }
    // Added even without a command, so that DoWork sees the gap and keeps the file.
    out.push_back(r);
  }
  return out;
}

void ActionEnableNetwork::DoWork() {
  wxLogStatus("%s: Running action", "ActionEnableNetwork::DoWork");
  SetStatus(0);
  Labels english;
  // Filled by position: heading, dhcp, address, prefix, gateway, mask. The list for chosen below
  // has to follow the same order, or labels would be matched against the wrong lines.
  Labels translated{Translate(english.heading), Translate(english.dhcp), Translate(english.address),
                    Translate(english.prefix), Translate(english.gateway), Translate(english.mask)};
  const std::string path = SavedConfigurationPath();
  std::string text;
  const platform::Status read = platform::ReadFile(path, &text);
  if (read.IsNotFound()) {
    wxLogStatus("%s", "no saved network configuration; nothing to restore");
    return;
  }
  if (!read.ok()) {
    // The originals may well be there: kept, as an interface not restored
    // keeps them, for the next enable.
    wxLogError("%s: the saved network configuration cannot be read (%s); keeping %s", "ActionEnableNetwork::DoWork",
               platform::FromUtf8(read.message()), platform::FromUtf8(path));
    return;
  }
  wxLogStatus("get netsh_config content");
  // The English label where the file holds it, else the translated one.
  auto choose = [&](const std::string& e, const std::string& t) {
    // The translated label is taken only when the text holds it and not the English one; when
    // neither is found, the English one stands.
    return text.find(e) != std::string::npos || text.find(t) == std::string::npos ? e : t;
  };
  Labels chosen{choose(english.heading, translated.heading), choose(english.dhcp, translated.dhcp),
                choose(english.address, translated.address), choose(english.prefix, translated.prefix),
                choose(english.gateway, translated.gateway), choose(english.mask, translated.mask)};
  bool all_restored = true;
  for (const Restoration& r : ReadSavedConfiguration(text, chosen)) {
    wxLogStatus("interface name--%s--", platform::FromUtf8(r.name));
    // A failure does not stop the loop, so the remaining interfaces are still restored. An empty
    // command is never run.
    if (r.netsh_args.empty() || !RunNetsh(r.netsh_args, nullptr)) all_restored = false;
  }
  if (all_restored) {
    // Once everything is restored the file has to go: the next disable would take it for the
    // originals and not record settings changed since. When it is kept, the next enable runs
    // through all its interfaces again, including those already restored.
    unlink(path.c_str());
  } else {
    wxLogError("%s: an interface could not be restored; keeping %s", "ActionEnableNetwork::DoWork",
               platform::FromUtf8(path));
  }
}

}  // namespace harness
