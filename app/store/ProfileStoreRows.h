#pragma once

// Helpers shared by the ProfileStore sources: the success rule of a write,
// text columns and the list reads.

#include <string>
#include <vector>

#include "SQLiteStatement.h"
#include "TextConversion.h"

namespace ProfileStoreRows {

constexpr int Ok = 0;
constexpr int Misuse = 21;
constexpr int Row = 100;
constexpr int Done = 101;

// A write succeeds when its step gives SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
inline bool IsWriteSuccess(int stepResult) {
    return stepResult == Ok || stepResult == Row || stepResult == Done;
}

// Binds UTF-8 text that the caller keeps alive until the statement is finalized.
inline int BindUtf8(SQLiteStatement& statement, int index, const std::string& text) {
    return statement.BindText(index, text.c_str(), static_cast<int>(text.size()));
}

inline int BindUtf8(SQLiteStatement& statement, int index, const char* text) {
    return statement.BindText(index, text, static_cast<int>(std::char_traits<char>::length(text)));
}

inline CString TextColumn(const SQLiteStatement& statement, int column) {
    return Utf8ToWide(statement.GetText(column));
}

template <typename Record>
void DeleteRecords(std::vector<Record*>& records) {
    for (Record* record : records) delete record;
    records.clear();
}

// Appends one new record per row, filled by fill(statement, record), and
// returns the size of the list.
template <typename Record, typename Fill>
int ReadRows(SQLiteStatement& statement, std::vector<Record*>& records, Fill fill) {
    while (statement.Step() == Row) {
        Record* record = new Record;
        fill(statement, *record);
        records.push_back(record);
    }
    return static_cast<int>(records.size());
}

} // namespace ProfileStoreRows
