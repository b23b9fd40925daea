/*
 * Pairs option registration with a help row, so that each option added through AddFlag, AddString
 * or AddCallback also shows up in HelpText. Options are added first, then Parse is called once the
 * usage and footer texts are set, since it may build the help text itself.
 */
#pragma once

#include <type_traits>

#include "foundation/OptionParserC.h"
#include "foundation/ReportTableC.h"
#include "foundation/TextReportFormatterC.h"

// Option parser with a help table and the standard options --help,
// --debug-level <level> and --debug-module <module>+.
class StdOptionParserC : public OptionParserC {
public:
    static constexpr int kHelpLinesPerPage = 57;
    static constexpr int kHelpLineWidth = 80;

    // The widths are those of the short form, long form and help columns. With addStandard false
    // the standard options are registered by Parse instead.
    StdOptionParserC(int argc, char** argv, bool addStandard, int width1, int width2, int width3);

    virtual void PrintHelp(const char* text);
    virtual int OnDebugModule(const char* value, int itemIndex);
    virtual int OnDebugLevel(int value, int itemIndex);

    void SetUsage(const char* text) { usage_ = text; }
    void SetFooter(const char* text) { footer_ = text; }

    StringC AddFlag(int* dest, int deflt, const char* name, const char* help);
    StringC AddString(char* dest256, const char* name, const char* argText, const char* help);
    template <typename Parser>
    StringC AddCallback(int (Parser::*handler)(const char*, int), const char* name, const char* argText,
                        const char* help) {
        // The handler is cast to the base class's member type and is called on this parser, so
        // this object must really be a Parser.
        static_assert(std::is_base_of_v<OptionParserC, Parser>);
        const StringC display = AddTextHandlerOption(static_cast<TextOptionHandler>(handler), name);
        AddHelpRow(display, argText, help);
        return display;
    }

    int Parse();
    // Usage header, the help table and the footer.
    StringC HelpText();
    bool HelpRequested() const { return help_ != 0; }

    // "-h" and "--help" of the display form " --help -h".
    static StringC ShortForm(const StringC& display);
    static StringC LongForm(const StringC& display);

private:
    void RegisterStandard();
    void AddHelpRow(const StringC& display, const char* argText, const char* help);

    bool standardAdded_ = false;
    int debugLevel_ = 0;
    unsigned debugMask_ = 0;
    int help_ = 0;
    StringC usage_;
    StringC footer_;
    // Declared before helpFormatter_, which keeps a pointer to it: the table is built first and
    // destroyed last.
    ReportTableC helpTable_;
    TextReportFormatterC helpFormatter_;
    StringC levelName_;
    StringC moduleName_;
    StringC helpName_;
};
