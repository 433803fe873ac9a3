// The reads a server connection keeps, so that the rows a window is about to show cost one round
// trip together instead of one per statement and row, and a read made again costs none.
//
// A read's answer is kept, and given again for the same statement and parameters, for as long as
// the database is unchanged: a write of the connection, or a change another connection commits
// (which the server's triggers tell, truncations included), drops every answer kept.
//
// The rows about to be read are expected by their keys (told by a list about to paint them, or
// taken from a read that listed the keys of a few rows). A key lookup is a read whose statement
// compares a key column with one of its parameters (`"id_client" = $2`). The first lookup of an
// expected key that has no answer kept runs, in one round trip, the same statement for every key
// expected with it, together with every other lookup statement seen for such keys before: a list
// reads each row by the same statements, so the rows' next statements are then answered at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct pg_result;

namespace adoce {

class KeptReads {
public:
    // A read as the server gets it: its text and its parameters' texts (null ones marked).
    struct Read {
        std::string sql;
        std::vector<std::string> texts;
        std::vector<bool> null;
        bool binary = false; // its rows in the binary format (as its text always asks)
    };
    using Answer = std::shared_ptr<pg_result>;

    // The rows of keys (texts of the key column column) are about to be read.
    void Expect(const std::string& column, std::vector<std::string> keys);
    // The kept answer of read; null when none is kept. generation is the connection's change
    // count now: answers kept at another are dropped first.
    Answer Find(const Read& read, std::int64_t generation);
    // When read looks up an expected key (of one of keyColumns), the reads to run together with
    // it, read first; none otherwise.
    std::vector<Read> ReadsWith(const Read& read, const std::set<std::string>& keyColumns);
    // Keeps an answer, read at generation.
    void Keep(const Read& read, Answer answer, std::int64_t generation);
    // A read that listed the keys of a few rows of one key column (the rows about to be read).
    void NoteKeysListed(const std::string& column, const pg_result* result);
    // Drops every answer kept: the next reads ask the server.
    void Drop();
    // A write (the connection's own, or another's told by the server) changed the values of
    // columns in rows of the program's tables and nothing else (the database's triggers, rules
    // and columns are known to change nothing more): the change count went from before to now.
    // An answer whose statement names none of the columns, nor every column ("*"), cannot have
    // changed: it is kept on.
    // Nothing is kept when the answers were not those of before.
    void ColumnsWritten(const std::vector<std::string>& columns, std::int64_t before,
                        std::int64_t now);

private:
    // A lookup statement seen for an expected key: it with another key is the same row's
    // statement for another row.
    struct Shape {
        Read read;
        std::size_t keyParameter;
    };
    struct Lookup {
        std::string column;
        std::size_t parameter;
    };
    static std::string KeyOf(const Read& read);
    std::optional<Lookup> ExpectedLookupOf(const Read& read,
                                           const std::set<std::string>& keyColumns) const;
    void Learn(const Read& read, std::size_t keyParameter, const std::string& column);

    std::map<std::string, std::vector<std::string>> expectedInOrder_; // by key column
    std::map<std::string, std::set<std::string>> expected_;
    std::map<std::string, std::vector<Shape>> shapes_; // by key column
    std::map<std::string, Answer> answers_;
    std::size_t keptRows_ = 0;
    std::int64_t generation_ = -1;
};

} // namespace adoce
