/*
 * Keeps the power schemes as flat records in one file and works from that file on each call; the
 * object itself holds nothing but the path. Readers load the records and scan them, while writers
 * hand ModifyRecords a function that edits the list and sets *changed. GUIDs are normalised before
 * any lookup, because records are matched by plain string equality. A scheme's values are separate
 * records tied to it by GUID, so copying or deleting a scheme has to handle both kinds.
 */
#include "platform/emulated_power_schemes.h"

#include <cctype>
#include <utility>

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/random_hex.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace platform {
namespace {

// Passed to reads and changes alike, so both expect the same header.
constexpr const char* kHeader = "vantrel-power-schemes 1";
// Positions within a "scheme" record. FindScheme's minimum of four fields is what makes both
// indexes valid.
constexpr size_t kNameField = 2;
constexpr size_t kDescriptionField = 3;
// Records: {"active", guid}, {"scheme", guid, name, description},
// {"value", scheme, subgroup, setting, ac, dc} ("" for an unset side).

Status Load(const std::string& path, std::vector<Record>* records) {
  Status s = ReadRecords(path, kHeader, records);
  if (s.IsNotFound()) return Status::NotFound("the machine has no power schemes (" + path + ")");
  return s;
}

// The result points into the vector, so it is good only until records are added or removed. `guid`
// must be normalised already, or an existing scheme is not found.
Record* FindScheme(std::vector<Record>* records, const std::string& guid) {
  for (Record& r : *records) {
    if (r.size() >= 4 && r[0] == "scheme" && r[1] == guid) return &r;
  }
  return nullptr;
}

Status SchemeMissing(const std::string& guid) { return Status::NotFound("no power scheme " + guid); }

// Each pair is a text and the place for its canonical form. It stops at the first bad text and
// quotes it as the caller gave it; outputs of earlier pairs are already filled by then.
Status NormalizeAll(std::initializer_list<std::pair<const std::string*, std::string*>> pairs) {
  for (const auto& p : pairs) {
    if (!NormalizeGuid(*p.first, p.second)) return Status::InvalidArgument("not a GUID: " + *p.first);
  }
  return Status::Ok();
}

// A random GUID (version 4, variant 10xx) in lower case; empty when the
// generator fails.
std::string NewGuid() {
  std::string hex = RandomHexDigits(32);
  if (hex.empty()) return hex;
  hex[12] = '4';
  // Keeps the digit's low two bits and sets the high ones to 10: 'e' is 14, 14 & 3 is 2, which
  // picks 'a'.
  const int variant = hex[16] <= '9' ? hex[16] - '0' : hex[16] - 'a' + 10;
  hex[16] = "89ab"[variant & 3];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// Friendly names and descriptions are plain one-line texts.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Replaced one for one, so the length stays the same: "a\r\nb" gets two spaces between its
    // letters.
    if (c == '\n' || c == '\r' || c == '\t' || c == '\0') c = ' ';
  }
  return out;
}

}  // namespace

// Works on a trimmed copy and writes *guid only on success. Braces count only as a pair: with just
// one of them the text has 37 characters and is refused.
bool NormalizeGuid(const std::string& text, std::string* guid) {
  std::string t = Trim(text);
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    // The dashes follow groups of 8, 4, 4 and 4 digits, which leaves 12 digits at the end.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  *guid = AsciiLower(t);
  return true;
}

// Both constructors only work out the path; a missing file shows up in the first call that loads
// it.
EmulatedPowerSchemes::EmulatedPowerSchemes() : path_(MachinePath("power/schemes")) {}
EmulatedPowerSchemes::EmulatedPowerSchemes(std::string machine_root) : path_(JoinPath(machine_root, "power/schemes")) {}

Status EmulatedPowerSchemes::GetActive(std::string* guid) const {
  std::vector<Record> records;
  Status s = Load(path_, &records);
  if (!s.ok()) return s;
  for (const Record& r : records) {
    if (r.size() >= 2 && r[0] == "active") {
      *guid = r[1];
      return Status::Ok();
    }
  }
  return Status::NotFound("no active power scheme");
}

Status EmulatedPowerSchemes::SetActive(const std::string& text) {
  std::string guid;
  Status s = NormalizeAll({{&text, &guid}});
  if (!s.ok()) return s;
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    // Looked up in the same list that is edited below, so the active record is not pointed at a
    // scheme that list lacks.
    if (FindScheme(records, guid) == nullptr) return SchemeMissing(guid);
    for (Record& r : *records) {
      if (r.size() >= 2 && r[0] == "active") {
        // Activation is reported as a change even when the scheme already
        // was active: Windows re-applies its values then.
        r[1] = guid;
        *changed = true;
        return Status::Ok();
      }
    }
    // A file without an active record gets one at the front; the schemes keep their order among
    // themselves.
    records->insert(records->begin(), Record{"active", guid});
    *changed = true;
    return Status::Ok();
  });
}

Status EmulatedPowerSchemes::List(std::vector<std::string>* guids) const {
  std::vector<Record> records;
  Status s = Load(path_, &records);
  if (!s.ok()) return s;
  // Cleared only after a successful load, so a failure leaves the caller's list as it was.
  guids->clear();
  for (const Record& r : records) {
    if (r.size() >= 4 && r[0] == "scheme") guids->push_back(r[1]);
  }
  return Status::Ok();
}

Status EmulatedPowerSchemes::ReadValue(const std::string& scheme_text, const std::string& subgroup_text,
                                       const std::string& setting_text, bool ac, uint32_t* value) const {
  std::string scheme, subgroup, setting;
  Status s = NormalizeAll({{&scheme_text, &scheme}, {&subgroup_text, &subgroup}, {&setting_text, &setting}});
  if (!s.ok()) return s;
  std::vector<Record> records;
  s = Load(path_, &records);
  if (!s.ok()) return s;
  if (FindScheme(&records, scheme) == nullptr) return SchemeMissing(scheme);
  for (const Record& r : records) {
    if (r.size() >= 6 && r[0] == "value" && r[1] == scheme && r[2] == subgroup && r[3] == setting) {
      const std::string& side = ac ? r[4] : r[5];
      // A record may hold just one side. The unset one ends in the same NotFound as a missing
      // record, and *value stays untouched.
      if (side.empty()) break;
      *value = static_cast<uint32_t>(ParseLeadingInt64(side));
      return Status::Ok();
    }
  }
  return Status::NotFound("power setting " + subgroup + "/" + setting + " not set in scheme " + scheme);
}

Status EmulatedPowerSchemes::WriteValue(const std::string& scheme_text, const std::string& subgroup_text,
                                        const std::string& setting_text, bool ac, uint32_t value) {
  std::string scheme, subgroup, setting;
  Status s = NormalizeAll({{&scheme_text, &scheme}, {&subgroup_text, &subgroup}, {&setting_text, &setting}});
  if (!s.ok()) return s;
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    if (FindScheme(records, scheme) == nullptr) return SchemeMissing(scheme);
    *changed = true;
    // Only the asked side of an existing record is replaced; the other keeps its value.
    for (Record& r : *records) {
      if (r.size() >= 6 && r[0] == "value" && r[1] == scheme && r[2] == subgroup && r[3] == setting) {
        (ac ? r[4] : r[5]) = FormatInt(value);
        return Status::Ok();
      }
    }
    // The side not written stays "", which ReadValue reports as not set: after a first write for
    // AC, a read for DC still gives NotFound.
    Record r{"value", scheme, subgroup, setting, "", ""};
    (ac ? r[4] : r[5]) = FormatInt(value);
    records->push_back(r);
    return Status::Ok();
  });
}

Status EmulatedPowerSchemes::ReadField(const std::string& scheme_text, size_t field, std::string* text) const {
  std::string scheme;
  Status s = NormalizeAll({{&scheme_text, &scheme}});
  std::vector<Record> records;
  // Skipped when the GUID was bad, so the check below returns whichever error came first.
  if (s.ok()) s = Load(path_, &records);
  if (!s.ok()) return s;
  Record* r = FindScheme(&records, scheme);
  if (r == nullptr) return SchemeMissing(scheme);
  *text = (*r)[field];
  return Status::Ok();
}

// `field` is not checked against the record's size; the callers pass only the two constants, which
// fit any record FindScheme returns.
Status EmulatedPowerSchemes::WriteField(const std::string& scheme_text, size_t field, const std::string& text) {
  std::string scheme;
  Status s = NormalizeAll({{&scheme_text, &scheme}});
  if (!s.ok()) return s;
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = FindScheme(records, scheme);
    if (r == nullptr) return SchemeMissing(scheme);
    (*r)[field] = OneLine(text);
    *changed = true;
    return Status::Ok();
  });
}

Status EmulatedPowerSchemes::ReadFriendlyName(const std::string& scheme, std::string* name) const {
  return ReadField(scheme, kNameField, name);
}
Status EmulatedPowerSchemes::ReadDescription(const std::string& scheme, std::string* description) const {
  return ReadField(scheme, kDescriptionField, description);
}
Status EmulatedPowerSchemes::WriteFriendlyName(const std::string& scheme, const std::string& name) {
  return WriteField(scheme, kNameField, name);
}
Status EmulatedPowerSchemes::WriteDescription(const std::string& scheme, const std::string& description) {
  return WriteField(scheme, kDescriptionField, description);
}

Status EmulatedPowerSchemes::Duplicate(const std::string& source_text, std::string* copy) {
  std::string source;
  Status s = NormalizeAll({{&source_text, &source}});
  if (!s.ok()) return s;
  // Made before the file is touched, so a failing generator changes nothing.
  const std::string fresh = NewGuid();
  if (fresh.empty()) return Status::IOError("no random digits for a new power scheme");
  s = ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = FindScheme(records, source);
    if (r == nullptr) return SchemeMissing(source);
    // The new records are gathered apart, because adding to *records here would invalidate `r` and
    // the loop over the list. A scheme with three values gives four new records, its own first.
    // The active record is not copied, so the duplicate does not become active.
    std::vector<Record> added{Record{"scheme", fresh, (*r)[2], (*r)[3]}};
    for (const Record& v : *records) {
      if (v.size() >= 6 && v[0] == "value" && v[1] == source) {
        Record c = v;
        c[1] = fresh;
        added.push_back(c);
      }
    }
    records->insert(records->end(), added.begin(), added.end());
    *changed = true;
    return Status::Ok();
  });
  // The caller learns the new GUID only once the change has succeeded.
  if (s.ok()) *copy = fresh;
  return s;
}

Status EmulatedPowerSchemes::Delete(const std::string& scheme_text) {
  std::string scheme;
  Status s = NormalizeAll({{&scheme_text, &scheme}});
  if (!s.ok()) return s;
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    if (FindScheme(records, scheme) == nullptr) return SchemeMissing(scheme);
    // Checked before any record is moved out, so a refusal leaves the list whole.
    for (const Record& r : *records) {
      if (r.size() >= 2 && r[0] == "active" && r[1] == scheme) {
        return Status::Permission("the active power scheme cannot be deleted");
      }
    }
    std::vector<Record> kept;
    for (Record& r : *records) {
      // Drops the scheme together with its values; values left behind would belong to no scheme.
      // Both kinds hold the scheme's GUID in field 1.
      if (r.size() >= 2 && (r[0] == "scheme" || r[0] == "value") && r[1] == scheme) continue;
      kept.push_back(std::move(r));
    }
    // The records moved from go away with `kept`, and the list holds the survivors in their old
    // order.
    records->swap(kept);
    *changed = true;
    return Status::Ok();
  });
}

}  // namespace platform
