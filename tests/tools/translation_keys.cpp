/*
 * Finds the string literals that C++ sources pass as translation keys, by looking at tokens and
 * not by compiling. FindKeys turns each source into tokens, collects the function definitions in
 * them, and from these builds a table of helpers: functions that hand one of their parameters on
 * to Language::Translate or to a helper already in the table. A second pass over all calls then
 * records each literal key with its column and its file. ReadSources gathers the input for this
 * from a folder.
 */
#include "translation_keys.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

#include "support/test_environment.h"

namespace translation_keys {
namespace {

// kOther holds numbers and character literals. They are kept so that an argument made of one still
// counts as an argument.
enum class Kind { kIdentifier, kString, kPunctuation, kOther };

struct Token {
  Kind kind;
  std::string text;  // a string literal's decoded contents
};

using Tokens = std::vector<Token>;

// The cast matters: passing a negative char, such as a byte of UTF-8 text, to these functions is
// undefined.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The simple escapes the sources use; anything else keeps its character.
char Unescaped(char c) {
  // An escaped quote or backslash takes the default branch and gives the character itself.
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    default: return c;
  }
}

// Reads a text once from front to back. Each call of Next moves at_ forward and adds at most one
// token; comments, blanks and preprocessor lines add none. The text is held by reference and must
// outlive the object.
class Tokenizer {
 public:
  explicit Tokenizer(const std::string& text) : text_(text) {}

  Tokens Run() {
    while (at_ < text_.size()) Next();
    return tokens_;
  }

 private:
  // Near the end of the text compare sees fewer characters than the prefix has, and so reports a
  // difference.
  bool StartsWith(const char* prefix) const { return text_.compare(at_, std::char_traits<char>::length(prefix), prefix) == 0; }
  // Looks back over blanks to a line break or the start of the text. Only a # found there opens a
  // directive.
  bool AtLineStart() const {
    for (size_t i = at_; i-- > 0;) {
      if (text_[i] == '\n') return true;
      if (text_[i] != ' ' && text_[i] != '\t') return false;
    }
    return true;
  }

  void SkipTo(const char* end) {
    // The end mark is skipped as well. Without one, the rest of the text is passed over.
    size_t found = text_.find(end, at_);
    at_ = found == std::string::npos ? text_.size() : found + std::char_traits<char>::length(end);
  }

  void SkipPreprocessorLine() {
    while (at_ < text_.size() && text_[at_] != '\n') at_ += text_[at_] == '\\' ? 2 : 1;
  }

  // Adjacent literals are one text, as the compiler joins them.
  void AddString(std::string contents) {
    // Comments leave no token, so literals with one between them are joined too. "Save " "as"
    // becomes the single token "Save as", which matters because FindKeys accepts only a key of one
    // token.
    if (!tokens_.empty() && tokens_.back().kind == Kind::kString) {
      tokens_.back().text += contents;
    } else {
      tokens_.push_back({Kind::kString, std::move(contents)});
    }
  }

  void ReadRawString() {  // at R"delimiter( ... )delimiter"
    size_t open = text_.find('(', at_);
    // For R"x(a)x" with at_ at 0, open is 3, the delimiter is the one character at 2, and close is
    // )x". The contents are "a", and at_ ends at 5 + 3 = 8.
    const std::string close = ")" + text_.substr(at_ + 2, open - at_ - 2) + "\"";
    size_t end = text_.find(close, open);
    // A literal that never closes runs to the end of the text. at_ then lies past the end, which
    // stops Run.
    if (end == std::string::npos) end = text_.size();
    AddString(text_.substr(open + 1, end - open - 1));
    at_ = end + close.size();
  }

  void ReadQuoted(char quote) {
    std::string contents;
    for (++at_; at_ < text_.size() && text_[at_] != quote; ++at_) {
      // The character after a backslash is consumed here, so an escaped quote does not end the
      // literal.
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
        contents += Unescaped(text_[++at_]);
      } else {
        contents += text_[at_];
      }
    }
    ++at_;
    // A character literal is no string token, so it can neither be a key nor be joined to a
    // neighbouring string.
    if (quote == '"') {
      AddString(contents);
    } else {
      tokens_.push_back({Kind::kOther, contents});
    }
  }

  // The order of the tests matters: comments come before punctuation, and raw strings before
  // identifiers, since the R would otherwise be read as a name.
  void Next() {
    const char c = text_[at_];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at_;
    } else if (StartsWith("//")) {
      SkipTo("\n");
    } else if (StartsWith("/*")) {
      SkipTo("*/");
    } else if (c == '#' && AtLineStart()) {
      SkipPreprocessorLine();
    } else if (StartsWith("R\"") || StartsWith("u8R\"") || StartsWith("LR\"")) {
      // Steps over u8 or L, because ReadRawString expects to stand on the R.
      at_ = text_.find('R', at_);
      ReadRawString();
    } else if (c == '"' || c == '\'') {
      ReadQuoted(c);
    } else if (IsIdentifierStart(c)) {
      size_t start = at_;
      while (at_ < text_.size() && IsIdentifierChar(text_[at_])) ++at_;
      std::string word = text_.substr(start, at_ - start);
      // An encoding prefix belongs to the literal that follows it.
      if ((word == "u8" || word == "u" || word == "U" || word == "L") && at_ < text_.size() && text_[at_] == '"') return;
      tokens_.push_back({Kind::kIdentifier, word});
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // The apostrophe belongs to the number, as in 1'000; otherwise it would open a character
      // literal.
      size_t start = at_;
      while (at_ < text_.size() && (IsIdentifierChar(text_[at_]) || text_[at_] == '.' || text_[at_] == '\'')) ++at_;
      tokens_.push_back({Kind::kOther, text_.substr(start, at_ - start)});
    } else if (StartsWith("::") || StartsWith("->")) {
      // Kept as one token because Calls and Definitions look for these marks exactly one token
      // back.
      tokens_.push_back({Kind::kPunctuation, text_.substr(at_, 2)});
      at_ += 2;
    } else {
      tokens_.push_back({Kind::kPunctuation, std::string(1, c)});
      ++at_;
    }
  }

  const std::string& text_;
  size_t at_ = 0;
  Tokens tokens_;
};

bool Is(const Tokens& tokens, size_t i, const char* punctuation) {
  // An index past the end gives false, so callers may look ahead freely. The kind is checked as
  // well, so a string containing "(" is not taken for a bracket.
  return i < tokens.size() && tokens[i].kind == Kind::kPunctuation && tokens[i].text == punctuation;
}

// The index of the bracket that closes the one at `open`.
size_t Closing(const Tokens& tokens, size_t open) {
  // One count serves all three kinds of bracket. If the opening one is never closed, the result is
  // the number of tokens.
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    if (Is(tokens, i, "(") || Is(tokens, i, "[") || Is(tokens, i, "{")) ++depth;
    if ((Is(tokens, i, ")") || Is(tokens, i, "]") || Is(tokens, i, "}")) && --depth == 0) return i;
  }
  return tokens.size();
}

// The arguments between the brackets at `open` and `close`, split at the
// commas of their own level.
std::vector<Tokens> Arguments(const Tokens& tokens, size_t open, size_t close) {
  std::vector<Tokens> arguments;
  // Empty brackets mean no arguments, not one empty argument. The count matters because helpers
  // are told apart by it.
  if (close == open + 1) return arguments;
  arguments.emplace_back();
  int depth = 0;
  for (size_t i = open + 1; i < close; ++i) {
    if (Is(tokens, i, "(") || Is(tokens, i, "[") || Is(tokens, i, "{")) ++depth;
    if (Is(tokens, i, ")") || Is(tokens, i, "]") || Is(tokens, i, "}")) --depth;
    // In f(a, g(b, c)) the comma between b and c is at depth 1, so f has two arguments.
    if (depth == 0 && Is(tokens, i, ",")) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(tokens[i]);
    }
  }
  return arguments;
}

// A call: its name and its arguments.
struct Call {
  std::string name;
  bool qualified_by_language = false;  // Language::<name>
  std::vector<Tokens> arguments;
};

// These words can stand before a bracket without being calls, and "if (...) {" would even look
// like a function definition.
bool IsKeyword(const std::string& word) {
  static const std::set<std::string> kKeywords = {"if",     "for",    "while",         "switch",   "catch",
                                                  "return", "sizeof", "static_assert", "decltype", "alignof"};
  return kKeywords.count(word) != 0;
}

// Each name followed by an opening bracket, from `begin` to `end`.
std::vector<Call> Calls(const Tokens& tokens, size_t begin, size_t end) {
  std::vector<Call> calls;
  // Moves on one token at a time, so calls inside the arguments of another call are found as well.
  // A function's own header also passes for a call, but its parameter declarations are no string
  // literals and give no key.
  for (size_t i = begin; i + 1 < end; ++i) {
    if (tokens[i].kind != Kind::kIdentifier || !Is(tokens, i + 1, "(") || IsKeyword(tokens[i].text)) continue;
    Call call;
    call.name = tokens[i].text;
    call.qualified_by_language = i >= 2 && Is(tokens, i - 1, "::") && tokens[i - 2].text == "Language";
    call.arguments = Arguments(tokens, i + 1, Closing(tokens, i + 1));
    calls.push_back(std::move(call));
  }
  return calls;
}

// What a lookup takes: which argument is the key and which column it is
// looked up in ("" when the column is not a constant of the source).
struct Lookup {
  size_t key_argument = 0;
  std::string column;
};

// The column a from-argument names.
std::string ColumnOf(const Tokens& argument) {
  if (argument.size() == 1 && argument[0].kind == Kind::kString) return argument[0].text;
  // The constant counts wherever it stands in the argument, so a qualified name is recognised too.
  for (const Token& token : argument) {
    if (token.kind == Kind::kIdentifier && token.text == "kEnglish") return "english";
  }
  return std::string();
}

// The lookup a call makes, if it makes one: Language::Translate itself, or
// a helper known by its name and number of arguments.
bool LookupOf(const Call& call, const std::map<std::pair<std::string, size_t>, Lookup>& helpers, Lookup* lookup) {
  // The key is the first argument and the column it is looked up in is the second.
  if (call.qualified_by_language && call.name == "Translate" && call.arguments.size() == 3) {
    *lookup = Lookup{0, ColumnOf(call.arguments[1])};
    return true;
  }
  auto helper = helpers.find({call.name, call.arguments.size()});
  if (helper == helpers.end() || call.qualified_by_language) return false;
  *lookup = helper->second;
  return true;
}

// Whether an argument is the parameter itself, or the parameter through one
// conversion call (platform::ToUtf8(english)).
bool PassesOn(const Tokens& argument, const std::string& parameter) {
  const size_t n = argument.size();
  if (n == 1) return argument[0].kind == Kind::kIdentifier && argument[0].text == parameter;
  // platform::ToUtf8(english) has six tokens. The last three must be the bracket, the parameter
  // and the closing bracket; those before them may be only names and "::". A sum or a nested call
  // is refused.
  if (n < 4 || !Is(argument, n - 3, "(") || !Is(argument, n - 1, ")") || argument[n - 2].text != parameter) {
    return false;
  }
  for (size_t i = 0; i + 3 < n; ++i) {
    if (argument[i].kind != Kind::kIdentifier && !Is(argument, i, "::")) return false;
  }
  return true;
}

// A function with a body: its name, its parameters' names and its body.
struct Definition {
  std::string name;
  std::vector<std::string> parameters;
  size_t body_begin = 0, body_end = 0;
  // Points into the token list of the definition's file, which must stay in place as long as the
  // definition is used.
  const Tokens* tokens = nullptr;
};

std::vector<Definition> Definitions(const Tokens& tokens) {
  std::vector<Definition> definitions;
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != Kind::kIdentifier || !Is(tokens, i + 1, "(") || IsKeyword(tokens[i].text)) continue;
    // A name after a dot or an arrow is a member being called, not a function being defined.
    if (i > 0 && (Is(tokens, i - 1, ".") || Is(tokens, i - 1, "->"))) continue;
    const size_t close = Closing(tokens, i + 1);
    size_t body = close + 1;
    while (body < tokens.size() && tokens[body].kind == Kind::kIdentifier &&
           (tokens[body].text == "const" || tokens[body].text == "override" || tokens[body].text == "noexcept" ||
            tokens[body].text == "final")) {
      ++body;
    }
    // A declaration ends in a semicolon instead and is passed over.
    if (!Is(tokens, body, "{")) continue;
    Definition definition;
    definition.name = tokens[i].text;
    for (const Tokens& parameter : Arguments(tokens, i + 1, close)) {
      std::string name;
      for (const Token& token : parameter) {
        if (token.kind == Kind::kPunctuation && token.text == "=") break;
        // The last name before a default value wins: "const std::string& english = kNone" gives
        // english.
        if (token.kind == Kind::kIdentifier) name = token.text;
      }
      definition.parameters.push_back(name);
    }
    definition.body_begin = body;
    definition.body_end = Closing(tokens, body);
    definition.tokens = &tokens;
    definitions.push_back(std::move(definition));
  }
  return definitions;
}

bool HasLetter(const std::string& text) {
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace

std::set<Key> FindKeys(const std::vector<Source>& sources) {
  std::vector<Tokens> tokens;
  tokens.reserve(sources.size());
  for (const Source& source : sources) tokens.push_back(Tokenizer(source.text).Run());
  std::vector<Definition> definitions;
  // Starts only when all the token lists are in the vector, because growing it would move the
  // lists that the definitions point to.
  for (const Tokens& file : tokens) {
    for (Definition& definition : Definitions(file)) definitions.push_back(std::move(definition));
  }
  // Helpers of helpers: go on until a round finds no new one.
  std::map<std::pair<std::string, size_t>, Lookup> helpers;
  // If Title passes its parameter to Label, and Label passes its own to Translate, Title may be
  // recognised only a round after Label. The loop ends because each further round needs a new
  // entry, and a definition adds at most one.
  for (bool found = true; found;) {
    found = false;
    for (const Definition& definition : definitions) {
      const std::pair<std::string, size_t> name{definition.name, definition.parameters.size()};
      if (helpers.count(name) != 0) continue;
      for (const Call& call : Calls(*definition.tokens, definition.body_begin, definition.body_end)) {
        Lookup lookup;
        if (!LookupOf(call, helpers, &lookup) || lookup.key_argument >= call.arguments.size()) continue;
        for (size_t p = 0; p < definition.parameters.size() && helpers.count(name) == 0; ++p) {
          if (!definition.parameters[p].empty() &&
              PassesOn(call.arguments[lookup.key_argument], definition.parameters[p])) {
            // The position is that of this function's own parameter, while the column comes from
            // the inner lookup. It may be empty, in which case calls of this helper give no keys.
            helpers[name] = Lookup{p, lookup.column};
            found = true;
          }
        }
      }
    }
  }
  std::set<Key> keys;
  for (size_t f = 0; f < sources.size(); ++f) {
    // Goes over the whole file and not just function bodies, so calls in initialisers outside
    // functions count too.
    for (const Call& call : Calls(tokens[f], 0, tokens[f].size())) {
      Lookup lookup;
      if (!LookupOf(call, helpers, &lookup) || lookup.column.empty() ||
          lookup.key_argument >= call.arguments.size()) {
        continue;
      }
      const Tokens& key = call.arguments[lookup.key_argument];
      // A key that is a variable or an expression is passed over. Inside a helper that is the
      // normal case, and the literal is found where the helper is called. Texts without a letter,
      // such as "--", are left out.
      if (key.size() == 1 && key[0].kind == Kind::kString && HasLetter(key[0].text)) {
        keys.insert(Key{lookup.column, key[0].text, sources[f].file});
      }
    }
  }
  return keys;
}

std::vector<Source> ReadSources(const std::string& folder) {
  std::vector<Source> sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    // The path is stored relative to the folder, so the results do not depend on where the sources
    // lie.
    sources.push_back({std::filesystem::relative(entry.path(), folder).string(),
                       testing_support::ReadTextFile(entry.path().string())});
  }
  return sources;
}

}  // namespace translation_keys
