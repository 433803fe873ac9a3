// The statements that create the database file, in the order in which they run.
#pragma once

#include <string>
#include <vector>

// The create table, create index and insert statements that follow "create database".
const std::vector<std::wstring>& SchemaStatements();

// The index beside that schema that gives the case list its date order (the cases of one date
// by id) without a sort: made before the program's first write to a file that lacks it, and by
// a restore. A file without it opens and reads as before; the tables and values are the same.
const std::wstring& DateOrderIndex();

// The initial row of LawyerInfo, as the file's creation inserts it.
const std::wstring& LawyerInfoInitialRow();
