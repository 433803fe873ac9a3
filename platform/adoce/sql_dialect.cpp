/*
 * Turns statements of a small SQL dialect into SQL with quoted names and '?' parameters, whose
 * values go into a list of literals in the same order. Translate first reduces the text to a shape
 * with its integers blanked out, and on a hit in a per-thread cache only puts in the new integers.
 * Otherwise the text is tokenized and the translator chosen by its first words builds the result;
 * a create database with a double-quoted path is read from the raw text before that. WithRowId,
 * ConditionOf and ConditionLiteralsOf work by the offsets TranslateGeneric noted, so they fit only
 * a translation whose sql is unchanged.
 */
#include "platform/adoce/sql_dialect.h"

#include "platform/ole/ole.h"

#include <cwctype>
#include <unordered_map>

namespace adoce {
namespace {

constexpr std::size_t kMaxStatement = 64 * 1024;

struct Token {
    enum Kind { Word, Number, String, Punct } kind;
    std::wstring text; // a word or number as written, a string without its quotes, punctuation
};

bool IsWordStart(WCHAR c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}
bool IsWordChar(WCHAR c) {
    return IsWordStart(c) || (c >= L'0' && c <= L'9');
}
bool IsDigit(WCHAR c) {
    return c >= L'0' && c <= L'9';
}

bool Tokenize(std::wstring_view text, std::vector<Token>& tokens) {
    // Characters outside the dialect make the whole statement fail. As a '?' outside a string is
    // among them, each '?' in a translated statement stands for one literal.
    std::size_t i = 0;
    while (i < text.size()) {
        const WCHAR c = text[i];
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            ++i;
        } else if (IsWordStart(c)) {
            std::size_t end = i;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            tokens.push_back({Token::Word, std::wstring(text.substr(i, end - i))});
            i = end;
        } else if (IsDigit(c) || (c == L'.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
            std::size_t end = i;
            bool point = false;
            while (end < text.size() && (IsDigit(text[end]) || (text[end] == L'.' && !point))) {
                point = point || text[end] == L'.';
                ++end;
            }
            if (end < text.size() && IsWordChar(text[end]))
                return false; // 12abc
            tokens.push_back({Token::Number, std::wstring(text.substr(i, end - i))});
            i = end;
        } else if (c == L'"' || c == L'\'') {
            // A string runs to the next quote of its kind; a doubled quote stands for one.
            std::wstring value;
            std::size_t end = i + 1;
            for (;;) {
                if (end >= text.size())
                    return false;
                if (text[end] == c) {
                    // Only single quotes can be doubled: 'it''s' gives it's, while "a""b" gives
                    // the two strings a and b.
                    if (end + 1 < text.size() && text[end + 1] == c && c == L'\'') {
                        value += c;
                        end += 2;
                        continue;
                    }
                    break;
                }
                value += text[end++];
            }
            tokens.push_back({Token::String, std::move(value)});
            i = end + 1;
        } else {
            // Tried before single characters; otherwise `<=` would become `<` and `=`, which
            // TranslateGeneric writes with a space between. A '!' is accepted only as part of
            // `!=`.
            static const std::wstring_view twoChar[] = {L"<=", L">=", L"<>", L"!="};
            bool matched = false;
            for (std::wstring_view op : twoChar) {
                if (text.substr(i, 2) == op) {
                    tokens.push_back({Token::Punct, std::wstring(op)});
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (text.substr(i, 2) == L"--")
                return false; // a comment

            if (std::wstring_view(L"(),;=<>*.+-").find(c) == std::wstring_view::npos)
                return false; // parameters, brackets, backquotes, comments and the like
            tokens.push_back({Token::Punct, std::wstring(1, c)});
            ++i;
        }
    }
    // One statement: a trailing ';' is allowed, nothing after it.
    if (!tokens.empty() && tokens.back().kind == Token::Punct && tokens.back().text == L";")
        tokens.pop_back();
    // `select a from T;;` loses one ';' above and fails here on the other. A lone ';' leaves no
    // tokens and fails too, so TranslateFresh may use tokens[0] after a true result.
    for (const Token& token : tokens)
        if (token.kind == Token::Punct && token.text == L";")
            return false;
    return !tokens.empty();
}

// The word must be given in lower case, as only the token's letters are folded.
bool IsWord(const Token& token, std::wstring_view word) {
    if (token.kind != Token::Word || token.text.size() != word.size())
        return false;
    // Words are ASCII letters, digits and '_' only: fold the case without the C library.
    for (std::size_t i = 0; i < word.size(); ++i) {
        WCHAR c = token.text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<WCHAR>(c - L'A' + L'a');
        if (c != word[i])
            return false;
    }
    return true;
}

bool IsPunct(const Token& token, std::wstring_view punct) {
    return token.kind == Token::Punct && token.text == punct;
}

// Walks the tokens, which it refers to and does not own. The matching methods step on only when
// they match, so alternatives can be tried in turn. A sequence that fails halfway is not rewound;
// the translators then refuse the statement.
class Cursor {
public:
    explicit Cursor(const std::vector<Token>& tokens) : tokens_(tokens) {}
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &tokens_[pos_]; }
    bool Word(std::wstring_view word) {
        if (AtEnd() || !IsWord(tokens_[pos_], word))
            return false;
        ++pos_;
        return true;
    }
    bool Punct(std::wstring_view punct) {
        if (AtEnd() || !IsPunct(tokens_[pos_], punct))
            return false;
        ++pos_;
        return true;
    }
    bool Name(std::wstring& name) {
        if (AtEnd() || tokens_[pos_].kind != Token::Word)
            return false;
        name = tokens_[pos_++].text;
        return true;
    }
    const Token* Next() { return AtEnd() ? nullptr : &tokens_[pos_++]; }
    std::size_t Position() const { return pos_; }

private:
    const std::vector<Token>& tokens_;
    std::size_t pos_ = 0;
};

// No quote needs doubling here: the names come from Word tokens, which hold letters, digits and
// '_' only. QuotedName is the one for other names.
std::string Quoted(const std::wstring& name) {
    return "\"" + ole::ToUtf8(name) + "\"";
}

// The sign comes separately, as the tokenizer makes '-' a token of its own. Any 18 digits fit in
// 64 bits, so stoll cannot overflow; a longer whole number becomes a Real, and more than 64
// characters are refused. ShapeOf depends on the same limit of 18.
bool ParseNumber(const std::wstring& text, bool negative, Literal& literal) {
    if (text.find(L'.') == std::wstring::npos && text.size() <= 18) {
        literal.kind = Literal::Integer;
        literal.integer = std::stoll(text) * (negative ? -1 : 1);
        return true;
    }
    if (text.size() > 64)
        return false;
    literal.kind = Literal::Real;
    literal.real = std::stod(text) * (negative ? -1 : 1);
    return true;
}

// create table T ( name TYPE[(n)], ... [,] )
bool TranslateCreateTable(Cursor& in, Translation& out) {
    // The type is passed on unquoted, with its size if there is one: `create table T (id INTEGER,
    // name CHAR(40),)` gives `create table "T" ("id" INTEGER, "name" CHAR(40))`.
    std::wstring table;
    if (!in.Name(table) || !in.Punct(L"("))
        return false;
    out.sql = "create table " + Quoted(table) + " (";
    bool first = true;
    for (;;) {
        if (in.Punct(L")"))
            break;
        std::wstring column, type;
        if (!in.Name(column) || !in.Name(type))
            return false;
        std::string definition = Quoted(column) + " " + ole::ToUtf8(type);
        if (in.Punct(L"(")) {
            const Token* size = in.Next();
            if (!size || size->kind != Token::Number || !in.Punct(L")"))
                return false;
            definition += "(" + ole::ToUtf8(size->text) + ")";
        }
        out.sql += (first ? "" : ", ") + definition;
        first = false;
        if (in.Punct(L")"))
            break;
        if (!in.Punct(L","))
            return false; // the comma before ')' is allowed: the loop then meets ')'
    }
    // first is still true after an empty `()`, which is refused.
    if (first || !in.AtEnd())
        return false;
    out.sql += ")";
    out.kind = Translation::CreateTable;
    out.table = ole::ToUtf8(table);
    return true;
}

// create index [if not exists] I on T ( column, ... )
bool TranslateCreateIndex(Cursor& in, Translation& out) {
    std::wstring index, table, column;
    const bool ifMissing = in.Word(L"if");
    if (ifMissing && !(in.Word(L"not") && in.Word(L"exists")))
        return false;
    if (!in.Name(index) || !in.Word(L"on") || !in.Name(table) || !in.Punct(L"("))
        return false;
    out.sql = std::string("create index ") + (ifMissing ? "if not exists " : "") + Quoted(index) +
              " on " + Quoted(table) + " (";
    // At least one column is needed and, unlike in create table, a comma must be followed by
    // another name.
    for (bool first = true;; first = false) {
        if (!in.Name(column))
            return false;
        out.sql += (first ? "" : ", ") + Quoted(column);
        if (in.Punct(L")"))
            break;
        if (!in.Punct(L","))
            return false;
    }
    if (!in.AtEnd())
        return false;
    out.sql += ")";
    out.kind = Translation::CreateIndex;
    return true;
}

// insert into T values ( literal, ... )
bool TranslateInsert(Cursor& in, Translation& out) {
    // Each value becomes a '?' and a literal: `insert into T values (1, -2.5, 'x', null)` gives
    // `insert into "T" values (?, ?, ?, ?)` with Integer 1, Real -2.5, Text x and Null. A minus is
    // accepted before a number only.
    std::wstring table;
    if (!in.Word(L"into") || !in.Name(table) || !in.Word(L"values") || !in.Punct(L"("))
        return false;
    out.sql = "insert into " + Quoted(table) + " values (";
    for (bool first = true;; first = false) {
        Literal literal;
        const bool negative = in.Punct(L"-");
        const Token* token = in.Next();
        if (!token)
            return false;
        if (token->kind == Token::Number) {
            if (!ParseNumber(token->text, negative, literal))
                return false;
        } else if (negative) {
            return false;
        } else if (token->kind == Token::String) {
            literal.kind = Literal::Text;
            literal.text = token->text;
        } else if (IsWord(*token, L"true") || IsWord(*token, L"false")) {
            literal.kind = Literal::Boolean;
            literal.integer = IsWord(*token, L"true") ? 1 : 0;
        } else if (IsWord(*token, L"null")) {
            literal.kind = Literal::Null;
        } else {
            return false;
        }
        out.literals.push_back(std::move(literal));
        out.sql += first ? "?" : ", ?";
        if (in.Punct(L")"))
            break;
        if (!in.Punct(L","))
            return false;
    }
    if (!in.AtEnd())
        return false;
    out.sql += ")";
    out.kind = Translation::Insert;
    out.table = ole::ToUtf8(table);
    return true;
}

bool IsComparison(const Token& token) {
    return token.kind == Token::Punct &&
           (token.text == L"=" || token.text == L"<" || token.text == L">" || token.text == L"<=" ||
            token.text == L">=" || token.text == L"<>" || token.text == L"!=");
}

// select and delete: words and punctuation are copied (names quoted), literals bound.
bool TranslateGeneric(const std::vector<Token>& tokens, Translation& out) {
    // A word missing from this list is written as a quoted name: `limit` would come out as
    // `"limit"`.
    static const std::wstring_view keywords[] = {
        L"select", L"from",   L"where", L"order", L"by",    L"and",  L"or",  L"not",
        L"is",     L"true",   L"false", L"null",  L"inner", L"join", L"on",  L"asc",
        L"desc",   L"delete", L"as",    L"count", L"sum",   L"min",  L"max", L"distinct"};
    // Copies token by token and checks only that the parentheses balance, not the grammar. `select
    // id from T where id_client = 5 order by name` gives `select "id" from "T" where "id_client" =
    // ? order by "name"` with the literal 5. An offset of 0 means that the word has not been met,
    // which works because the statement starts with select or delete.
    std::string sql;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // No space goes before ',', ')' and '.', nor after '(' and '.'. It is added before the
        // offsets below are taken, so fromOffset points at the 'f' of from.
        if (!sql.empty() &&
            !(token.kind == Token::Punct &&
              (token.text == L"," || token.text == L")" || token.text == L".")) &&
            sql.back() != '(' && sql.back() != '.')
            sql += ' ';
        switch (token.kind) {
        case Token::Word: {
            bool keyword = false;
            for (std::wstring_view word : keywords)
                keyword = keyword || IsWord(token, word);
            if (IsWord(token, L"from") && depth == 0 && out.fromOffset == 0)
                out.fromOffset = sql.size();
            // The condition ends where an order outside parentheses begins; one at depth 1 or more
            // belongs to something nested.
            const bool order = IsWord(token, L"order") && depth == 0;
            if (order && out.whereBegin != 0 && out.whereEnd == 0) {
                out.whereEnd = sql.size();
                out.whereLiteralsEnd = out.literals.size();
            }
            if (keyword)
                sql += ole::ToUtf8(token.text);
            else
                sql += Quoted(token.text);
            // Taken once the word is written, so the condition starts behind `where`. Literals of
            // the select list come earlier: in `select 'a', b from T where c = 3` the condition's
            // literals run from 1 up to 2.
            if (IsWord(token, L"where") && depth == 0 && out.whereBegin == 0) {
                out.whereBegin = sql.size();
                out.whereLiteralsBegin = out.literals.size();
            }
            break;
        }
        case Token::String: {
            Literal literal;
            literal.kind = Literal::Text;
            literal.text = token.text;
            out.literals.push_back(std::move(literal));
            sql += '?';
            break;
        }
        case Token::Number: {
            // A number compared with a column becomes a parameter, so that statements that
            // differ only in a key share one prepared statement.
            const bool compared = i > 0 && IsComparison(tokens[i - 1]);
            Literal literal;
            if (compared && ParseNumber(token.text, false, literal)) {
                out.literals.push_back(std::move(literal));
                sql += '?';
            } else {
                // The 5 of `= -5` also ends here: the token before it is '-', not the comparison,
                // so it stays in the SQL text.
                sql += ole::ToUtf8(token.text);
            }
            break;
        }
        case Token::Punct:
            // A ')' with nothing open fails at once, since `) (` would balance in the end.
            if (token.text == L"(")
                ++depth;
            else if (token.text == L")" && --depth < 0)
                return false;
            sql += ole::ToUtf8(token.text);
            break;
        }
    }
    if (out.whereBegin != 0 && out.whereEnd == 0) {
        out.whereEnd = sql.size();
        out.whereLiteralsEnd = out.literals.size();
    }
    out.sql = std::move(sql);
    return depth == 0;
}

bool IsBlank(WCHAR c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Skips blanks, then the word (in any case) and at least one blank after it.
bool SkipWord(std::wstring_view text, std::size_t& i, std::wstring_view word) {
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // At least one character must be left behind the word, so that text[i] in the last line is in
    // range.
    if (text.size() - i <= word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        WCHAR c = text[i + k];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<WCHAR>(c - L'A' + L'a');
        if (c != word[k])
            return false;
    }
    i += word.size();
    return IsBlank(text[i]);
}

// create database "<path>": the path runs from the first double quote to the last, so that a
// folder whose name holds a double quote (legal here, unlike on the device) is still a path.
// Only blanks and one ';' may follow the closing quote.
bool TranslateCreateDatabase(std::wstring_view statement, Translation& result) {
    std::size_t i = 0;
    if (!SkipWord(statement, i, L"create") || !SkipWord(statement, i, L"database"))
        return false;
    while (i < statement.size() && IsBlank(statement[i]))
        ++i;
    const std::size_t close = statement.rfind(L'"');
    // With close equal to i there is just one quote, and with i + 1 the path is empty; both are
    // refused.
    if (i >= statement.size() || statement[i] != L'"' || close == std::wstring_view::npos ||
        close <= i + 1)
        return false;
    std::wstring_view rest = statement.substr(close + 1);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    if (!rest.empty() && rest.back() == L';')
        rest.remove_suffix(1);
    for (WCHAR c : rest)
        if (!IsBlank(c))
            return false;
    Translation out;
    out.kind = Translation::CreateDatabase;
    // `create database "\a "b" c.db";` gives the path `\a "b" c.db`, its inner quotes untouched.
    out.path = std::wstring(statement.substr(i + 1, close - i - 1));
    result = std::move(out);
    return true;
}

// Builds in a local, so result is untouched on failure. The raw text is tried first because a
// quote inside a path would split it into several tokens; the create database branch below then
// serves a path in single quotes.
bool TranslateFresh(std::wstring_view statement, Translation& result) {
    if (TranslateCreateDatabase(statement, result))
        return true;
    std::vector<Token> tokens;
    if (!Tokenize(statement, tokens))
        return false;
    Translation out;
    Cursor in(tokens);
    bool ok = false;
    if (in.Word(L"create")) {
        if (in.Word(L"database")) {
            const Token* path = in.Next();
            ok = path && path->kind == Token::String && !path->text.empty() && in.AtEnd();
            if (ok) {
                out.kind = Translation::CreateDatabase;
                out.path = path->text;
            }
        } else if (in.Word(L"table")) {
            ok = TranslateCreateTable(in, out);
        } else if (in.Word(L"index")) {
            ok = TranslateCreateIndex(in, out);
        }
    } else if (in.Word(L"insert")) {
        ok = TranslateInsert(in, out);
    } else if (IsWord(tokens[0], L"select") || IsWord(tokens[0], L"delete")) {
        const bool select = IsWord(tokens[0], L"select");
        // TranslateGeneric would let `delete T` through, so the from is demanded here.
        if (!select && !(tokens.size() > 2 && IsWord(tokens[1], L"from")))
            return false;
        ok = TranslateGeneric(tokens, out);
        if (ok) {
            out.kind = select ? Translation::Query : Translation::Command;
            // A single table: "... from T" followed by the end, where or order.
            for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
                if (!IsWord(tokens[i], L"from"))
                    continue;
                // The first from decides: `from T where ...` names a single table, while `from T,
                // U` and `from T as x` have another token at i + 2 and do not set singleTable.
                const bool end = i + 2 >= tokens.size() || IsWord(tokens[i + 2], L"where") ||
                                 IsWord(tokens[i + 2], L"order");
                if (tokens[i + 1].kind == Token::Word && end) {
                    out.singleTable = true;
                    out.table = ole::ToUtf8(tokens[i + 1].text);
                }
                break;
            }
            // WithRowId inserts at fromOffset, so a select without a from outside parentheses is
            // refused.
            ok = !select || out.fromOffset != 0;
        }
    }
    if (ok)
        result = std::move(out);
    return ok;
}

// Statements that differ only in their integer keys ("... where id_client = 5") translate to
// the same SQL with other parameters. A statement's shape is its text with every free-standing
// integer written as '#'; the translation of a shape is kept and reused with the new integers.
struct Shape {
    std::wstring text;
    std::vector<std::int64_t> integers;
};

// False when the statement has string literals or numbers that a shape does not stand for.
bool ShapeOf(std::wstring_view statement, Shape& shape) {
    // `id = 5 and n2 = 12` gives `id = # and n2 = #` with the integers 5 and 12; the 2 of n2 is
    // part of a name and stays. A false result only rules out the cache: Translate still
    // translates the text.
    shape.text.clear();
    shape.text.reserve(statement.size());
    shape.integers.clear();
    std::size_t copied = 0; // statement[copied, i) is still to be appended as it is
    for (std::size_t i = 0; i < statement.size();) {
        const WCHAR c = statement[i];
        if (c == L'"' || c == L'\'')
            return false;
        if (!IsDigit(c) || (i > 0 && (IsWordChar(statement[i - 1]) || statement[i - 1] == L'.'))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        std::int64_t value = 0;
        while (end < statement.size() && IsDigit(statement[end])) {
            if (end - i < 18) // a longer number is no shape's: it is not accumulated past 18 digits
                value = value * 10 + (statement[end] - L'0');
            ++end;
        }
        // ParseNumber makes a Real of more than 18 digits, and `1.5` is no integer either, so such
        // statements get no shape.
        if (end - i > 18 ||
            (end < statement.size() && (statement[end] == L'.' || IsWordChar(statement[end]))))
            return false;
        shape.integers.push_back(value);
        shape.text.append(statement.substr(copied, i - copied));
        shape.text += L'#';
        copied = i = end;
    }
    shape.text.append(statement.substr(copied));
    return true;
}

// A translation stands for its shape when its parameters are exactly the shape's integers.
bool ParametersAreTheIntegers(const Translation& translation, const Shape& shape) {
    // `select 1 from T where id = 1` has two integers but one parameter, as the first stays in the
    // SQL text. Were it kept, `select 2 from T where id = 1` would get the SQL with the 1.
    if (translation.literals.size() != shape.integers.size())
        return false;
    for (std::size_t i = 0; i < shape.integers.size(); ++i)
        if (translation.literals[i].kind != Literal::Integer ||
            translation.literals[i].integer != shape.integers[i])
            return false;
    return true;
}

} // namespace

bool Translate(std::wstring_view statement, Translation& result) {
    constexpr std::size_t kShapesKept = 256;
    // Both live per thread, so no lock is needed; shape stays between calls to reuse its buffers.
    thread_local std::unordered_map<std::wstring, Translation> shapes;
    thread_local Shape shape;
    if (statement.size() > kMaxStatement)
        return false;
    const bool shaped = ShapeOf(statement, shape);
    if (shaped) {
        if (auto found = shapes.find(shape.text); found != shapes.end()) {
            result = found->second;
            // Literals and integers line up by position, as ParametersAreTheIntegers checked
            // before the translation was kept. The SQL text and its offsets do not depend on the
            // values, so nothing else has to change.
            for (std::size_t i = 0; i < shape.integers.size(); ++i)
                result.literals[i].integer = shape.integers[i];
            return true;
        }
    }
    Translation fresh;
    if (!TranslateFresh(statement, fresh))
        return false;
    if (shaped && ParametersAreTheIntegers(fresh, shape)) {
        if (shapes.size() >= kShapesKept)
            shapes.clear();
        shapes.emplace(shape.text, fresh);
    }
    result = std::move(fresh);
    return true;
}

// Needs a Query, whose fromOffset is set: `select "id" from "T"` becomes `select "id" , rowid from
// "T"`.
std::string WithRowId(const Translation& select) {
    std::string sql = select.sql;
    sql.insert(select.fromOffset, ", rowid ");
    return sql;
}

// The text behind `where` up to the outer order or the end, without the word itself. Its '?' take
// their values from ConditionLiteralsOf, in the same order.
std::string ConditionOf(const Translation& select) {
    return select.sql.substr(select.whereBegin, select.whereEnd - select.whereBegin);
}

std::vector<Literal> ConditionLiteralsOf(const Translation& select) {
    return {select.literals.begin() + static_cast<std::ptrdiff_t>(select.whereLiteralsBegin),
            select.literals.begin() + static_cast<std::ptrdiff_t>(select.whereLiteralsEnd)};
}

// Doubles a quote inside the name: a"b becomes "a""b".
std::string QuotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace adoce
