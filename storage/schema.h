// The statements that create the database file, in the order in which they run.
#pragma once

#include <string>
#include <vector>

// The create table, create index and insert statements that follow "create database".
const std::vector<std::wstring>& SchemaStatements();

// The initial row of LawyerInfo, as the file's creation inserts it.
const std::wstring& LawyerInfoInitialRow();
