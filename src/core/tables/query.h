#pragma once
// The few shapes every table accessor's statement takes, with the result
// families they share: a text getter gives "" on no row and on an SQL error;
// an integer getter its preset on no row and its error value on an SQL
// error; a flag is true only for "1" or "TRUE"; a setter 0 or -1. When
// several rows match, the last one wins. Values are always bound.

#include <string>
#include <vector>

#include "core/database/database.h"

namespace core {
namespace query {

std::string Text(const std::string& sql, const SqlArgs& args);
// How a read of one value went, for a caller that must not take a failed
// read for a value: the value is there, there is none (no row, or NULL),
// or the read failed (an SQL error). `value` is set only for kValue.
enum class Found { kValue, kMissing, kFailed };
Found FindText(const std::string& sql, const SqlArgs& args, std::string* value);
int Int(const std::string& sql, const SqlArgs& args, int preset = 0, int error = -1);
bool Flag(const std::string& sql, const SqlArgs& args);
double Real(const std::string& sql, const SqlArgs& args, double preset, double error);
// The rows collected, also those read before an error.
std::vector<std::string> TextList(const std::string& sql, const SqlArgs& args);
std::vector<int> IntList(const std::string& sql, const SqlArgs& args);
// 0 when the statement ran (whether or not it matched a row), -1 on error.
int Run(const std::string& sql, const SqlArgs& args = {});

}  // namespace query
}  // namespace core
