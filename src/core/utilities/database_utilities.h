#pragma once
// Operations on the benchmark database as a whole rather than on one
// accessor's rows.

#include <cstdio>
#include <string>

#include "core/database/database.h"

namespace core {

// True when the database holds a table named "modified" (which marks it as
// altered), and also when that cannot be found out.
bool IsDatabaseModified();

// Writes the rows of a table as comma-separated text (RFC 4180, CR LF line
// ends, UTF-8) into an open file: a header line of the column names, then
// one line per selected row, in timestamp order when the table has a
// "timestamp" column. An empty or NULL cell is written "NULL". The stored
// "bitmap" documents of a column named "screenshot" become PNG files
// "error001.png", "error002.png", ... (the first free numbers) in
// `picture_folder`, and the cell holds the file's name; a row without a
// screenshot keeps "NULL" there.
//
// `filter` is a condition written by the calling code, without WHERE (empty
// for all rows), whose values are bound from `filter_args` as ?1, ?2, ...;
// the table name must be a plain SQL name.
//
// 0 when every selected row was written; -1 when the header could not be
// read (or the table name is not a plain name), nothing written; -2 when the
// rows could not be read, the file is not open, or a picture could not be
// made or saved. Lines written before a failure stay in the file.
int ExportTableToCsv(const std::string& table, std::FILE* file, const std::string& filter,
                     const SqlArgs& filter_args, const std::string& picture_folder);

// Writes the text's bytes; false when there is nothing to write or not every
// byte was written.
bool WriteTextToFile(std::FILE* file, const std::string& text);

}  // namespace core
