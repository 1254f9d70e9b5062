/*
 * Pins down how a record keeps its variables: as text under unique names, converted by typed
 * setters on the way in and by typed getters on the way out. Many tests set a value as one type
 * and read it as another, which exposes the stored form. A getter's result and what it leaves in
 * the destination are checked separately, because a number that cannot be read and a missing name
 * differ in just that. The rest covers type codes, copies and XML carried as text.
 */
#include "protocol/message_data.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/xml/xml2_document.h"

namespace {

using protocol::MessageData;

TEST(MessageDataTest, TypedSettersWriteTheirTextForms) {
  MessageData record(protocol::request::kRunScenario);
  record.SetInt("int", -42);
  record.SetLong("long", 1234567890123L);
  record.SetDouble("quarter", 0.25);
  record.SetDouble("third", 1.0 / 3.0);
  record.SetBool("yes", true);
  record.SetBool("no", false);
  record.SetString("text", "a \"quoted\" & <text>");
  // Doubles are stored with six decimals, so a third comes back as 0.333333 and loses precision,
  // while 0.25 survives exactly and can be compared with EXPECT_EQ below. Quotes, ampersands and
  // angle brackets are kept unescaped. The long value does not fit 32 bits, so the test needs a
  // 64-bit long.
  const std::pair<const char*, const char*> expected[] = {
      {"int", "-42"},           {"long", "1234567890123"}, {"quarter", "0.250000"},
      {"third", "0.333333"},    {"yes", "true"},           {"no", "false"},
      {"text", "a \"quoted\" & <text>"},
  };
  for (const auto& [name, text] : expected) {
    wxString value;
    ASSERT_TRUE(record.GetString(name, &value)) << name;
    EXPECT_EQ(value, text) << name;
  }
  double quarter = 0;
  EXPECT_TRUE(record.GetDouble("quarter", &quarter));
  EXPECT_EQ(quarter, 0.25);
  long big = 0;
  EXPECT_TRUE(record.GetLong("long", &big));
  EXPECT_EQ(big, 1234567890123L);
}

TEST(MessageDataTest, NumberGettersKeepTheLeadingNumberAndReportWholeness) {
  // A getter stores the number at the start of the text and returns true only if that number is
  // the whole text. For 2.5e3 the int getter stops at the point and stores 2 with false, while the
  // double getter reads 2500 with true. 99999999999 is too large for an int, so 2147483647 is
  // stored and the result is false.
  struct Case {
    const char* text;
    bool whole;
    int int_value;
    double real_value;
    bool real_whole;
  } cases[] = {
      {"12", true, 12, 12.0, true},
      {"-7", true, -7, -7.0, true},
      {"+7", true, 7, 7.0, true},
      {"12abc", false, 12, 12.0, false},
      {"abc", false, 0, 0.0, false},
      {"", false, 0, 0.0, false},
      {"1.5", false, 1, 1.5, true},
      {"2.5e3", false, 2, 2500.0, true},
      {"+-3", false, 0, 0.0, false},
      {"99999999999", false, 2147483647, 99999999999.0, true},
  };
  for (const Case& c : cases) {
    MessageData record;
    record.SetString("v", c.text);
    // 555 is none of the expected values, so a 0 for abc or for empty text shows that the getter
    // did write to the destination.
    int int_value = 555;
    EXPECT_EQ(record.GetInt("v", &int_value), c.whole) << c.text;
    EXPECT_EQ(int_value, c.int_value) << c.text;
    double real_value = 555;
    EXPECT_EQ(record.GetDouble("v", &real_value), c.real_whole) << c.text;
    EXPECT_DOUBLE_EQ(real_value, c.real_value) << c.text;
  }
}

TEST(MessageDataTest, MissingVariablesLeaveTheDestinationAlone) {
  const MessageData record(protocol::request::kIdle);
  // The starting values differ from 0, false and empty, so a getter that wrote a default would be
  // noticed. This is where a missing name differs from unreadable text, for which the number
  // getters store 0.
  int int_value = 9;
  long long_value = 9;
  double real_value = 9;
  bool flag = true;
  wxString text = "kept";
  EXPECT_FALSE(record.GetInt("none", &int_value));
  EXPECT_FALSE(record.GetLong("none", &long_value));
  EXPECT_FALSE(record.GetDouble("none", &real_value));
  EXPECT_FALSE(record.GetBool("none", &flag));
  EXPECT_FALSE(record.GetString("none", &text));
  EXPECT_EQ(int_value, 9);
  EXPECT_EQ(long_value, 9);
  EXPECT_EQ(real_value, 9);
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "kept");
}

TEST(MessageDataTest, OnlyTheTwoExactWordsAreBooleans) {
  // Case, digits and surrounding blanks all count against a match; nothing is trimmed or folded.
  for (const char* text : {"TRUE", "True", "1", "0", " true", "false ", "yes", ""}) {
    MessageData record;
    record.SetString("flag", text);
    // flag starts as true so that a getter that stored false for a refused word would be caught.
    bool flag = true;
    EXPECT_FALSE(record.GetBool("flag", &flag)) << text;
    EXPECT_TRUE(flag) << text;
  }
  MessageData record;
  record.SetString("flag", "false");
  bool flag = true;
  EXPECT_TRUE(record.GetBool("flag", &flag));
  EXPECT_FALSE(flag);
}

TEST(MessageDataTest, SettingANameAgainReplacesItsValue) {
  MessageData record;
  record.SetString("name", "first");
  record.SetInt("name", 2);
  // The second setter has another type, yet the name still has a single entry: names are unique
  // across types.
  EXPECT_EQ(record.variables().size(), 1u);
  int value = 0;
  EXPECT_TRUE(record.GetInt("name", &value));
  EXPECT_EQ(value, 2);
}

TEST(MessageDataTest, TypePredicatesAndConversions) {
  // Each row has at most one true column, so the kinds do not overlap. The codes 0 and 0x10001
  // belong to none of them.
  struct Case {
    int type;
    bool request, response, interrupt, log, battery, status;
  } cases[] = {
      {protocol::request::kRunScenario, true, false, false, false, false, false},
      {8197, false, true, false, false, false, false},
      {protocol::record::kInterruptHalt, false, false, true, false, false, false},
      {protocol::record::kInterruptHaltAndReboot, false, false, true, false, false, false},
      {0x8003, false, false, false, true, false, false},
      {protocol::record::kStatus, false, false, false, false, false, true},
      {0x10001, false, false, false, false, false, false},
      {protocol::record::kBattery, false, false, false, false, true, false},
      {0, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    MessageData record(c.type);
    EXPECT_EQ(record.IsRequest(), c.request) << c.type;
    EXPECT_EQ(record.IsResponse(), c.response) << c.type;
    EXPECT_EQ(record.IsInterrupt(), c.interrupt) << c.type;
    EXPECT_EQ(record.IsLogMessage(), c.log) << c.type;
    EXPECT_EQ(record.IsBattery(), c.battery) << c.type;
    EXPECT_EQ(record.IsStatus(), c.status) << c.type;
  }
  EXPECT_EQ(MessageData::RequestToResponse(protocol::request::kRunScenario), 8197);
  EXPECT_EQ(MessageData::RequestToResponse(protocol::request::kRetry), 8236);
  // Codes that are not requests map to 0, including one that is already a response.
  EXPECT_EQ(MessageData::RequestToResponse(protocol::record::kBattery), 0);
  EXPECT_EQ(MessageData::RequestToResponse(8197), 0);
  EXPECT_TRUE(MessageData(8197).IsResponseTo(protocol::request::kRunScenario));
  // 8198 is one above the right response to kRunScenario: being a response is not enough, the code
  // has to be the exact counterpart.
  EXPECT_FALSE(MessageData(8198).IsResponseTo(protocol::request::kRunScenario));
  for (int type : {protocol::request::kReboot, protocol::request::kOff, protocol::request::kSleep})
    EXPECT_TRUE(MessageData::IsPowerAction(type));
  for (int type : {4096, protocol::request::kIdle, 8193}) EXPECT_FALSE(MessageData::IsPowerAction(type));
  EXPECT_EQ(MessageData().GetType(), 0);
}

TEST(MessageDataTest, ACopyIsIndependentOfItsSource) {
  auto source = std::make_unique<MessageData>(protocol::request::kCheckpoint);
  source->SetString("kept", "yes");
  MessageData copy(*source);
  // This record exists before it is assigned to, so the assignment operator is tested apart from
  // the copy constructor.
  MessageData assigned;
  assigned = *source;
  // The source is changed and then destroyed before the copies are read. Storage shared with it
  // would show up as the text changed or as a read of freed memory.
  source->SetString("kept", "changed");
  source->SetType(1);
  source.reset();
  for (const MessageData* record : {&copy, &assigned}) {
    wxString value;
    EXPECT_TRUE(record->GetString("kept", &value));
    EXPECT_EQ(value, "yes");
    EXPECT_EQ(record->GetType(), protocol::request::kCheckpoint);
  }
}

TEST(MessageDataTest, XmlTravelsAsTheDocumentsText) {
  core::Xml2Document document;
  ASSERT_TRUE(document.Parse("<root><name>Tom &amp; Jerry</name></root>", false));
  MessageData record;
  record.SetXml("doc", document);
  wxString text;
  ASSERT_TRUE(record.GetString("doc", &text));
  // The document is stored as markup, so the ampersand keeps its entity form, unlike text given to
  // SetString, which is kept as it is.
  EXPECT_TRUE(text.Contains("<name>Tom &amp; Jerry</name>")) << text;

  core::Xml2Document read_back;
  EXPECT_FALSE(record.GetXml("missing", &read_back));
  // SetString accepts any text, so the mismatched tags are noticed only when GetXml parses them.
  // It returns false for that as it does for a missing name.
  record.SetString("broken", "<root><unclosed></root>");
  EXPECT_FALSE(record.GetXml("broken", &read_back));
}

}  // namespace
