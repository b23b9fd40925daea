/*
 * Builds SQL text from a format and typed arguments, quoting texts so that they stay inside their
 * literal. On failure the output string is left as it was.
 */
#include "net/client/OapSqlText.h"

#include <cstring>
#include <string>

bool SqlLiteral(std::string_view text, StringC* out) {
    // The result is assigned as a C string, so an embedded NUL would cut the literal before its
    // closing quote.
    if (text.find('\0') != std::string_view::npos) return false;
    std::string literal = "'";
    // A quote inside the text is doubled: O'Neil becomes 'O''Neil'.
    for (char c : text) literal += c == '\'' ? std::string_view("''") : std::string_view(&c, 1);
    literal += '\'';
    *out = literal.c_str();
    return true;
}

bool BuildSql(const char* format, std::initializer_list<OapSqlArgC> args, StringC* out) {
    // The placeholder includes its quotes, because SqlLiteral supplies them. Any other percent
    // sign is copied as plain text.
    constexpr char kText[] = "'%q'";
    constexpr char kId[] = "%d";
    std::string sql;
    const OapSqlArgC* arg = args.begin();
    for (const char* p = format; *p != '\0';) {
        const bool text = strncmp(p, kText, 4) == 0;
        const bool id = !text && strncmp(p, kId, 2) == 0;
        if (!text && !id) {
            sql += *p++;
            continue;
        }
        // Arguments are used strictly in order, and each must be of the kind its placeholder asks
        // for.
        if (arg == args.end() || arg->isText != text) return false;
        StringC piece;
        if (text && !SqlLiteral(arg->text, &piece)) return false;
        if (id) piece = StringC::Format("%d", static_cast<int>(arg->id));
        sql += piece.CStr();
        p += text ? 4 : 2;
        ++arg;
    }
    // A leftover argument means that format and arguments do not match.
    if (arg != args.end()) return false;
    *out = sql.c_str();
    return true;
}
