/*
 * Checks that a system information document is translated into English and that it is stored and
 * read back per project. SetUp fills the translate table with the French words of the sample
 * document. The first test translates in memory; the second inserts, reads and updates the
 * document in the sysinfo table.
 */
#include <gtest/gtest.h>

#include "core/tables/sysinfo.h"
#include "core/translation/ui_language.h"
#include "core/xml/xml2_document.h"
#include "records_test_support.h"

namespace {

using core::Sysinfo;
using records_test::RecordsTest;

// Mixes the places where text can stand: element names, an attribute value, an empty attribute, an
// entity and CDATA sections.
constexpr const char* kGathered =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Systeme><Processeur name=\"Fabricant\">R&amp;D <![CDATA[Inconnu]]></Processeur>"
    "<Memoire name=\"\"><![CDATA[a < b]]></Memoire></Systeme>";

class SysinfoTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // The sample contains 'R&D', which is the English side of its row. Translation looks up the
    // French side, so that text stays as it is.
    Sql("INSERT INTO translate (english, french) VALUES ('System', 'Systeme'), ('Processor', 'Processeur'),"
        "('Manufacturer', 'Fabricant'), ('Unknown', 'Inconnu'), ('Memory size', 'Memoire'),"
        "('R&D', 'R&D traduit');");
  }
};

TEST_F(SysinfoTest, TranslatesIntoEnglishKeepingValidNames) {
  core::Language::Initialize();
  core::Xml2Document document;
  ASSERT_TRUE(document.Parse(kGathered, false));
  const std::string original = document.ToString(true);
  EXPECT_EQ(Sysinfo::TranslateDocument(document, "french", "french"), 0);
  // With the same source and target language the call succeeds and changes nothing.
  EXPECT_EQ(document.ToString(true), original);
  ASSERT_EQ(Sysinfo::TranslateDocument(document, "french", "english"), 0);
  // "Memory size" is no XML name, so that element keeps its name; the CDATA
  // text is translated (the canonical form writes it as text).
  EXPECT_EQ(document.ToString(true),
            "<System><Processor name=\"Manufacturer\">R&amp;D Unknown</Processor>"
            "<Memoire name=\"\">a &lt; b</Memoire></System>");
  core::Xml2Document empty;
  // A document that was never parsed is an error, not an empty success.
  EXPECT_EQ(Sysinfo::TranslateDocument(empty, "french", "english"), -1);
}

TEST_F(SysinfoTest, StoredPerProject) {
  core::Xml2Document document;
  ASSERT_TRUE(document.Parse(kGathered, false));
  // The quote in the language name must arrive as data; placed raw in an SQL literal it would end
  // the string early.
  EXPECT_EQ(Sysinfo::Insert(4, document, "fr'ench"), 0);
  EXPECT_EQ(Shell("SELECT project_id, language, typeof(xml) FROM sysinfo;"), "4|fr'ench|blob\n");
  auto stored = Sysinfo::GetDocument(4);
  ASSERT_TRUE(stored->IsOk());
  EXPECT_EQ(stored->ToString(true), document.ToString(true));
  ASSERT_TRUE(document.Parse("<other/>", false));
  EXPECT_EQ(Sysinfo::Update(4, document), 0);
  EXPECT_EQ(Sysinfo::GetDocument(4)->ToString(true), "<other></other>");
  // A project without a row still gives a document that is OK, only without a root. Callers have
  // to test the root to notice that nothing was stored.
  auto missing = Sysinfo::GetDocument(5);
  EXPECT_TRUE(missing->IsOk());
  EXPECT_FALSE(missing->GetRoot().IsOk());
}

}  // namespace
