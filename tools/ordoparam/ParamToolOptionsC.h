/*
 * Holds the parsed command line of ordoparam as plain public fields, which main and the mode
 * functions read after Parse. An option that is not given leaves its field at the initial value,
 * so these initializers are the defaults, except for two texts that RegisterOptions fills.
 */
#pragma once

#include "foundation/StdOptionParserC.h"

enum ParamDbType { DB_TYPE_SQLITE = 0, DB_TYPE_ODBC = 1, DB_TYPE_OAP = 2 };
enum ParamToolMode { MODE_EXPORT = 0, MODE_IMPORT = 1, MODE_LIST = 2 };
enum ParamFileFormat { FILE_FORMAT_CSV = 0, FILE_FORMAT_PLAIN = 1 };

// ordoparam's command line: the option values and the handlers of the word options.
class ParamToolOptionsC : public StdOptionParserC {
public:
    ParamToolOptionsC(int argc, char** argv);

    // Registers the tool's options with their defaults and sets the usage header.
    void RegisterOptions();
    static const char* VersionText();

    void PrintHelp(const char* text) override;
    int OnPositional(const char* word, int itemIndex) override;

    int OnDbType(const char* value, int itemIndex);
    int OnSecureChannel(const char* value, int itemIndex);
    int OnMode(const char* value, int itemIndex);
    int OnFileFormat(const char* value, int itemIndex);

    // An int and not the enum, because MatchWord writes the chosen value through an int pointer.
    int dbType = DB_TYPE_SQLITE;
    // The extra byte is for the closing NUL; main refuses to go on while this is empty.
    char db[kOptionTextMax + 1] = "";
    char user[kOptionTextMax + 1] = "";
    char pass[kOptionTextMax + 1] = "";
    int yss = 1;
    int mode = MODE_EXPORT;
    char file[kOptionTextMax + 1] = "";
    int autoFile = 0;
    char autoPath[kOptionTextMax + 1] = "";
    // Empty only until RegisterOptions puts in ".*".
    char parameter[kOptionTextMax + 1] = "";
    char set[kOptionTextMax + 1] = "";
    int createSets = 0;
    int version = 0;
    int verbose = 0;
    int ignoreErrors = 0;
    int expand = 0;
    int forceHidden = 0;
    int fileFormat = FILE_FORMAT_CSV;
};
