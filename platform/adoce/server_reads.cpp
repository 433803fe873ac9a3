/*
 * Keeps the answers of database reads in memory and works out which further reads to send along
 * with one that has to go to the server. Expect, which NoteKeysListed also ends in, says which
 * keys are coming; until it has run for a column, ReadsWith gives an empty list for lookups by
 * that column. Answers go in through Keep and out through Find; both compare the caller's change
 * count with generation_ and empty the store when it differs. ColumnsWritten is the one way for
 * answers to outlive a change of that count.
 */
#include "platform/adoce/server_reads.h"

#include "platform/adoce/binary_format.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace adoce {

namespace {

constexpr std::size_t kMostExpected = 256; // keys of one column
constexpr std::size_t kMostShapes = 16;    // lookup statements of one key column
// 256 keys and 16 statements could make 4096 reads; ReadsWith stops at this many, the read asked
// for included.
constexpr std::size_t kMostTogether = 512; // reads in one round trip
constexpr std::size_t kMostKept = 8192;    // answers
constexpr std::size_t kMostKeptRows = 1000000;

} // namespace

void KeptReads::Expect(const std::string& column, std::vector<std::string> keys) {
    if (keys.size() > kMostExpected)
        keys.resize(kMostExpected);
    // The set is built after the cut and before the vector is moved from, so that both hold the
    // same keys.
    expected_[column] = std::set<std::string>(keys.begin(), keys.end());
    expectedInOrder_[column] = std::move(keys);
}

// Each parameter follows a '\x1f', so ColumnsWritten gets the statement back by cutting at the
// first one. A null becomes '\x1e', which keeps it apart from an empty text.
std::string KeptReads::KeyOf(const Read& read) {
    std::string key = read.sql;
    for (std::size_t i = 0; i < read.texts.size(); ++i) {
        key += '\x1f';
        key += read.null[i] ? std::string("\x1e") : read.texts[i];
    }
    return key;
}

// The first `"column" = $n` of the statement whose column is a key column and whose parameter
// holds an expected key of that column.
std::optional<KeptReads::Lookup>
KeptReads::ExpectedLookupOf(const Read& read, const std::set<std::string>& keyColumns) const {
    for (const std::string& column : keyColumns) {
        const auto keys = expected_.find(column);
        if (keys == expected_.end())
            continue;
        const std::string pattern = "\"" + column + "\" = $";
        for (std::size_t at = read.sql.find(pattern); at != std::string::npos;
             at = read.sql.find(pattern, at + 1)) {
            std::size_t digits = at + pattern.size();
            std::size_t number = 0;
            while (digits < read.sql.size() &&
                   std::isdigit(static_cast<unsigned char>(read.sql[digits])))
                number = number * 10 + static_cast<std::size_t>(read.sql[digits++] - '0');
            // Without digits after the '$' number stays 0. The range check has to come before null
            // and texts are indexed: `$2` reads element 1. A failed test moves on to the next
            // place where the column is compared.
            if (number == 0 || number > read.texts.size() || read.null[number - 1] ||
                !keys->second.count(read.texts[number - 1]))
                continue;
            return Lookup{column, number - 1};
        }
    }
    return std::nullopt;
}

// Two reads have the same shape when statement, key position and every other parameter agree; the
// key's own value is ignored. `"id" = $1 and "kind" = $2` with (5, 1) and (6, 1) is one shape,
// with (5, 2) another.
void KeptReads::Learn(const Read& read, std::size_t keyParameter, const std::string& column) {
    std::vector<Shape>& shapes = shapes_[column];
    for (const Shape& shape : shapes) {
        if (shape.keyParameter != keyParameter || shape.read.sql != read.sql)
            continue;
        bool same = true;
        for (std::size_t i = 0; same && i < read.texts.size(); ++i)
            same = i == keyParameter ||
                   (shape.read.null[i] == read.null[i] && shape.read.texts[i] == read.texts[i]);
        if (same)
            return;
    }
    if (shapes.size() >= kMostShapes)
        shapes.erase(shapes.begin());
    shapes.push_back({read, keyParameter});
}

namespace {

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Whether the statement (in lower case) may read column: it names it, as a whole name, or every
// column. (Statements of the program's own history and functions are never kept.)
bool MayRead(const std::string& sql, const std::string& column) {
    // Errs towards true: any '*' counts, even the one in count(*). The column must come in lower
    // case, as sql has been lowered. `id` is not found inside `id_client`, because the '_'
    // continues the name.
    if (column.empty() || sql.find('*') != std::string::npos)
        return true;
    for (std::size_t at = sql.find(column); at != std::string::npos;
         at = sql.find(column, at + 1)) {
        const std::size_t end = at + column.size();
        if ((at == 0 || !IsNameCharacter(sql[at - 1])) &&
            (end == sql.size() || !IsNameCharacter(sql[end])))
            return true;
    }
    return false;
}

std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void KeptReads::ColumnsWritten(const std::vector<std::string>& columns, std::int64_t before,
                               std::int64_t now) {
    if (generation_ != before)
        return; // the next Find drops them
    for (auto it = answers_.begin(); it != answers_.end();) {
        // Only the statement is searched: a parameter whose value happens to spell a column name
        // must not cost the answer.
        const std::string sql = Lowered(it->first.substr(0, it->first.find('\x1f')));
        if (std::any_of(columns.begin(), columns.end(),
                        [&](const std::string& column) { return MayRead(sql, column); })) {
            keptRows_ -= static_cast<std::size_t>(PQntuples(it->second.get()));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
    // Moving the count on is what lets a Find at now give the answers that are left.
    generation_ = now;
}

void KeptReads::Drop() {
    answers_.clear();
    keptRows_ = 0;
}

KeptReads::Answer KeptReads::Find(const Read& read, std::int64_t generation) {
    if (generation != generation_) {
        Drop();
        generation_ = generation;
        return nullptr;
    }
    const auto found = answers_.find(KeyOf(read));
    return found == answers_.end() ? nullptr : found->second;
}

std::vector<KeptReads::Read> KeptReads::ReadsWith(const Read& read,
                                                  const std::set<std::string>& keyColumns) {
    std::vector<Read> together;
    const std::optional<Lookup> lookup = ExpectedLookupOf(read, keyColumns);
    if (!lookup)
        return together;
    Learn(read, lookup->parameter, lookup->column);
    together.push_back(read);
    // Starts with the read asked for, whose statement is among the shapes once Learn has run.
    // Without this set that read would be sent twice, and so would a key listed twice.
    std::set<std::string> planned = {KeyOf(read)};
    // Row by row, so that a cut leaves whole rows read.
    for (const std::string& key : expectedInOrder_[lookup->column])
        for (const Shape& shape : shapes_[lookup->column]) {
            if (together.size() >= kMostTogether)
                return together;
            Read other = shape.read;
            other.texts[shape.keyParameter] = key;
            other.null[shape.keyParameter] = false;
            std::string id = KeyOf(other);
            if (answers_.count(id) || !planned.insert(std::move(id)).second)
                continue;
            together.push_back(std::move(other));
        }
    return together;
}

void KeptReads::Keep(const Read& read, Answer answer, std::int64_t generation) {
    if (generation != generation_) {
        Drop();
        generation_ = generation;
    }
    const auto rows = static_cast<std::size_t>(PQntuples(answer.get()));
    if (rows > kMostKeptRows)
        return;
    // Reaching either limit empties the whole store; the answer at hand is then the first of the
    // new one.
    if (answers_.size() >= kMostKept || keptRows_ + rows > kMostKeptRows)
        Drop();
    keptRows_ += rows;
    answers_[KeyOf(read)] = std::move(answer);
}

void KeptReads::NoteKeysListed(const std::string& column, const pg_result* result) {
    const int rows = PQntuples(result);
    if (PQnfields(result) != 1 || rows < 1 || static_cast<std::size_t>(rows) > kMostExpected)
        return;
    // The keys as the texts of the parameters that will look them up (integers in the binary
    // format come as big-endian bytes).
    const bool binary = PQfformat(result, 0) == 1;
    std::vector<std::string> keys;
    for (int row = 0; row < rows; ++row) {
        if (PQgetisnull(result, row, 0))
            continue;
        const char* value = PQgetvalue(result, row, 0);
        const int size = PQgetlength(result, row, 0);
        if (!binary) {
            keys.emplace_back(value, static_cast<std::size_t>(size));
            continue;
        }
        std::int64_t key = 0;
        // One value that cannot be read as an integer gives up the whole listing, and the keys
        // expected before stay. Null keys are merely skipped.
        if (!BinaryInteger(value, size, key))
            return; // not an integer key
        keys.push_back(std::to_string(key));
    }
    Expect(column, std::move(keys));
}

} // namespace adoce
