/*
 * Registers ordoparam's options with the base parser and turns those that take a fixed word into
 * integers. RegisterOptions ties each option to a field or to a handler, so it has to run before
 * Parse. The four word handlers share MatchWord: a known word is stored in the handler's field and
 * gives OPTION_OK, while an unknown one prints an error to standard error and gives
 * OPTION_HANDLER_ERROR. The fields then hold the settings that the rest of the tool reads.
 */
#include "ParamToolOptionsC.h"

#include <cstdio>
#include <cstring>

#include "ToolSettings.h"

namespace {

constexpr int kShortWidth = 4;
constexpr int kLongWidth = 25;
constexpr int kHelpWidth = 46;

// One accepted word and the number stored for it. The word must be in upper case here, since
// MatchWord upper-cases the user's value before it compares.
struct WordValue {
    const char* word;
    int value;
};

// Upper-cases value and looks it up among words; false when it is none of them.
template <size_t N>
bool MatchWord(const char* value, const WordValue (&words)[N], int* result, StringC* upper) {
    *upper = value;
    // Makes the match independent of case: "Plain" becomes "PLAIN" and gives FILE_FORMAT_PLAIN, 1.
    // The caller gets the upper-cased text back for its error message.
    upper->ToUpper();
    for (const WordValue& candidate : words) {
        // The whole word has to be equal; a shortened one such as "exp" for export is refused.
        if (*upper == candidate.word) {
            *result = candidate.value;
            return true;
        }
    }
    // The result is left untouched, so the caller's field keeps the value it had.
    return false;
}

}  // namespace

ParamToolOptionsC::ParamToolOptionsC(int argc, char** argv)
    : StdOptionParserC(argc, argv, false, kShortWidth, kLongWidth, kHelpWidth) {}

const char* ParamToolOptionsC::VersionText() {
    // Built on the first call and kept in a static, so the returned pointer stays valid after the
    // return. The first piece is a StringC because two plain literals cannot be joined with +.
    static const StringC text = StringC("ORDOPARAM") + ", v. " + "2.0.1.968 " + "\n" + "Parameter database tool";
    return text.CStr();
}

void ParamToolOptionsC::RegisterOptions() {
    // A handler runs only for an option that is given; otherwise the field keeps its initial value
    // from the class, here DB_TYPE_SQLITE.
    AddCallback(&ParamToolOptionsC::OnDbType, "db-type", "[sqlite|odbc|oap]", "Database type");
    AddString(db, "db", "<database-name>",
              "   Database name. For sqlite, it is file name. For odbc, it is data source name. For oap database "
              "it is address of Ordo Server to connect to in <address,port> format.");
    AddString(user, "user", "<username>",
              "   User name. For ODBC connetion, it is ODBC user name. For oap connection, it is name of Ordo user "
              "name.");
    AddString(pass, "pass", "<password>",
              "   User password. For ODBC connection, it is ODBC user password. For oap connection, it is Ordo user "
              "password.");
    AddCallback(&ParamToolOptionsC::OnSecureChannel, "yss", "[on|off]",
                "   Use encrypted connection when database type is oap. By default, this option is on.");
    AddCallback(&ParamToolOptionsC::OnMode, "mode", "[export|import|list]",
                "   Operation mode. 'export' (default): export data from database to CSV file. 'import': import "
                "data from CSV file to database. 'list': lists parameter names.");
    AddString(file, "file", "<filename>",
              "   Input/output file specification depending on mode. When not specified, standard I/O is used.");
    AddCallback(&ParamToolOptionsC::OnFileFormat, "file-format", "[csv|plain]",
                "   Import/export file format. With 'plain' format only single parameter can be "
                "exported/imported. Name of the parameter must be provided with --parameter option.");
    // Only the flag is recorded here. That it excludes --file is checked by main once parsing is
    // over, so the order of the two options does not matter.
    AddFlag(&autoFile, 0, "auto-file",
            "   When this option is set, the program assumes that export/import file name is same as parameter "
            "name. The option is active only when plain file format was chosen and no file was specified with "
            "--file option.");
    AddString(autoPath, "auto-path", "<path>",
              "   The path for parameter import/export file used when --auto-file option was specified.");
    // This default is put in before the option is registered and parsed. As a regular expression
    // it matches every name, so leaving out --parameter selects all parameters.
    SafeStrcpy(parameter, ".*", sizeof parameter);
    AddString(parameter, "parameter", "<param_name>",
              "   Specify name of server parameter for export/import. Posix-like regular expressions can be used. "
              "By default all parameters are exported/listed.");
    // The name of the set used when --set is not given.
    SafeStrcpy(set, "GLOBAL", sizeof set);
    AddString(set, "set", "<name>",
              "   Specify name of parameter set. Can be used to change default GLOBAL set when importing "
              "parameter from file in 'plain' format.");
    AddFlag(&createSets, 0, "create-sets", "   With this flag, non-existent parameters sets are created.");
    AddFlag(&version, 0, "version", "Print version information.");
    AddFlag(&verbose, 0, "verbose", "Be verbose.");
    AddFlag(&ignoreErrors, 0, "ignore-errors", "Ignore errors when importing parameters.");
    AddFlag(&expand, 0, "expand",
            "Expand environment variables during import. With this option, the program searches parameter value "
            "for % characters. It treats the text between % characters as environment variable name and tries "
            "to expand it before importing. By default, environment variables are not expanded.");
    AddFlag(&forceHidden, 0, "force-hidden", "Show hidden parameters on export.");
    SetUsage((StringC(VersionText()) + "\n\n" + "USAGE: ordoparam [options]").CStr());
}

// The text is an argument and not the format, because the help of --expand contains % characters
// that printf would otherwise interpret.
void ParamToolOptionsC::PrintHelp(const char* text) { printf("%s\n", text); }

// Adds a warning for a word that belongs to no option; what the parser does next is still decided
// by the base class, whose result is returned unchanged.
int ParamToolOptionsC::OnPositional(const char* word, int itemIndex) {
    ErrorPrintf("WARNING: Unrecognized parameter '%s' at position %d\n", word, itemIndex);
    return StdOptionParserC::OnPositional(word, itemIndex);
}

// For example, "oap" is matched as "OAP" and sets dbType to DB_TYPE_OAP, 2.
int ParamToolOptionsC::OnDbType(const char* value, int) {
    static const WordValue kWords[] = {{"SQLITE", DB_TYPE_SQLITE}, {"ODBC", DB_TYPE_ODBC}, {"OAP", DB_TYPE_OAP}};
    StringC upper;
    if (MatchWord(value, kWords, &dbType, &upper)) return OPTION_OK;
    ErrorPrintf("ERROR: Invalid database type specification.  Valid types are: sqlite,odbc,oap\n");
    return OPTION_HANDLER_ERROR;
}

// Stores 1 for on and 0 for off; yss starts at 1, so only an explicit off clears it.
int ParamToolOptionsC::OnSecureChannel(const char* value, int) {
    static const WordValue kWords[] = {{"ON", 1}, {"OFF", 0}};
    StringC upper;
    if (MatchWord(value, kWords, &yss, &upper)) return OPTION_OK;
    ErrorPrintf("ERROR: Invalid YSS option: '%s'. Valid options are: on,off\n", upper.CStr());
    return OPTION_HANDLER_ERROR;
}

int ParamToolOptionsC::OnMode(const char* value, int) {
    static const WordValue kWords[] = {{"EXPORT", MODE_EXPORT}, {"IMPORT", MODE_IMPORT}, {"LIST", MODE_LIST}};
    StringC upper;
    if (MatchWord(value, kWords, &mode, &upper)) return OPTION_OK;
    // The value appears in upper case in the message, as MatchWord left it: "dump" is reported as
    // 'DUMP'.
    ErrorPrintf("ERROR: Invalid mode specification: '%s'. Valid modes are: export,import,list\n", upper.CStr());
    return OPTION_HANDLER_ERROR;
}

int ParamToolOptionsC::OnFileFormat(const char* value, int) {
    static const WordValue kWords[] = {{"CSV", FILE_FORMAT_CSV}, {"PLAIN", FILE_FORMAT_PLAIN}};
    StringC upper;
    if (MatchWord(value, kWords, &fileFormat, &upper)) return OPTION_OK;
    ErrorPrintf("ERROR: Invalid file format specification: '%s'. Valid formats are: csv,plain\n", upper.CStr());
    return OPTION_HANDLER_ERROR;
}
