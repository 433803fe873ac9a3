#include "platform/adoce/program_functions.h"

#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"

#include <sqlite3.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace adoce {
namespace {

struct Definition {
    std::string name;
    int arguments = 0;
    ProgramFunction function = nullptr;
};

// A deque: a connection holds each definition by its address, which a definition made later
// leaves where it is, and a function defined again is called through the same definition.
std::deque<Definition>& Definitions() {
    static std::deque<Definition> definitions;
    return definitions;
}

// A row's value as an argument; the argument keeps its text's memory from row to row.
void ReadArgument(sqlite3_value* value, FunctionArgument& argument) {
    argument.text.clear();
    const int type = sqlite3_value_type(value);
    argument.isNumber = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    argument.number = type == SQLITE_INTEGER ? sqlite3_value_int64(value) : 0;
    if (type == SQLITE_NULL)
        return;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (bytes)
        AppendStoredText(
            std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))),
            argument.text);
}

// What every call reuses: the function runs once per row of a statement over every case.
struct CallMemory {
    std::vector<FunctionArgument> arguments;
    std::wstring out;
    std::string utf8;
};

void Call(sqlite3_context* context, int count, sqlite3_value** values) {
    static thread_local CallMemory memory;
    const auto* definition = static_cast<const Definition*>(sqlite3_user_data(context));
    memory.arguments.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ReadArgument(values[i], memory.arguments[static_cast<std::size_t>(i)]);
    memory.out.clear();
    definition->function(memory.arguments, memory.out);
    memory.utf8 = ole::ToUtf8(memory.out);
    sqlite3_result_text(context, memory.utf8.data(), static_cast<int>(memory.utf8.size()),
                        SQLITE_TRANSIENT);
}

} // namespace

void DefineProgramFunction(const char* name, int arguments, ProgramFunction function) {
    for (Definition& definition : Definitions())
        if (definition.name == name && definition.arguments == arguments) {
            definition.function = function;
            return;
        }
    Definitions().push_back(Definition{name, arguments, function});
}

bool CallsProgramFunctions(const std::wstring& location) {
    return !location.empty() && !IsServerLocation(location);
}

void TakeProgramFunctions(sqlite3* db, int& defined) {
    std::deque<Definition>& definitions = Definitions();
    if (defined == static_cast<int>(definitions.size()))
        return;
    // Deterministic: the engine may call it once for a row's sort key. Not innocuous: no
    // statement of a foreign file (a view, a trigger) may call it.
    for (auto next = definitions.begin() + defined; next != definitions.end(); ++next)
        sqlite3_create_function_v2(db, next->name.c_str(), next->arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC, &*next, Call, nullptr,
                                   nullptr, nullptr);
    defined = static_cast<int>(definitions.size());
}

} // namespace adoce
