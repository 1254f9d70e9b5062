#pragma once
// Row collectors for ExecuteSql. Each reads only the first column of every
// row; NULL reads as the empty text. The single-value collectors overwrite
// their variable on every row (the last row wins) and leave it untouched when
// no row comes back, so the caller's preset stands for "no row". A row with
// no columns stops the statement.

#include <string>
#include <vector>

namespace core {

// int* : leading-part integer ("  -12abc" is -12; no digits give 0).
int IntRowCallback(void* context, int column_count, char** values, char** names);
// long* : the same rule.
int LongRowCallback(void* context, int column_count, char** values, char** names);
// double* : leading decimal number, 0.0 when none.
int RealRowCallback(void* context, int column_count, char** values, char** names);
// std::string*
int TextRowCallback(void* context, int column_count, char** values, char** names);
// std::vector<std::string>* : appends.
int TextListRowCallback(void* context, int column_count, char** values, char** names);
// std::vector<int>* : appends by the integer rule.
int IntListRowCallback(void* context, int column_count, char** values, char** names);
// std::vector<double>* : appends by the real rule.
int RealListRowCallback(void* context, int column_count, char** values, char** names);

// The conversions of the result families, shared by every accessor.
// "1" and "TRUE" (case matters) are true; anything else is false.
bool TextToBool(const std::string& value);
// The leading-part integer; an empty text is -1.
int TextToIntOrMinusOne(const std::string& value);
// The leading decimal number; an empty text is -1.0.
double TextToRealOrMinusOne(const std::string& value);

}  // namespace core
