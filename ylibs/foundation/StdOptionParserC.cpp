/*
 * Builds a three-column help table alongside the options registered with the base parser. AddFlag
 * and AddString register an option, split the display form they get back into its short and long
 * parts and add a help row. Parse adds the standard rows, runs ParseArgs, applies the collected
 * debug settings and calls PrintHelp when parsing fails or help_ is set.
 */
#include "foundation/StdOptionParserC.h"

#include <cstdio>
#include <cstring>

#include "foundation/Trace.h"

StdOptionParserC::StdOptionParserC(int argc, char** argv, bool addStandard, int width1, int width2, int width3)
    : OptionParserC(argc, argv),
      helpTable_(kHelpLinesPerPage, kHelpLineWidth),
      helpFormatter_(&helpTable_, nullptr, true) {
    // These three columns get ids 0, 1 and 2, the order in which AddHelpRow passes its short form,
    // long form and help text.
    helpTable_.AddColumn(REPORT_STRING, "", REPORT_ALIGN_LEFT, width1, 0);
    helpTable_.AddColumn(REPORT_STRING, "", REPORT_ALIGN_LEFT, width2, 0);
    helpTable_.AddColumn(REPORT_STRING, "", REPORT_ALIGN_LEFT, width3, 0);
    for (int i = 0; i < BORDER_SETTING_COUNT; ++i) helpFormatter_.SetBorder(i, ' ');
    // The loop above has set every border to a blank, so these zeros must come after it.
    helpFormatter_.SetBorder(BORDER_SINGLE_LINE, 0);
    helpFormatter_.SetBorder(BORDER_FORM_FEED, 0);
    helpFormatter_.SetBorder(BORDER_PAGE_NUMBERS, 0);
    helpFormatter_.SetBorder(BORDER_HEADER, 0);
    if (addStandard) RegisterStandard();
}

// Empty by default, so the help text is shown only by an override.
void StdOptionParserC::PrintHelp(const char*) {}

void StdOptionParserC::RegisterStandard() {
    // The handlers are virtual, so a call through these member pointers reaches a derived class's
    // override.
    levelName_ = AddIntHandlerOption(static_cast<IntOptionHandler>(&StdOptionParserC::OnDebugLevel), "debug-level");
    moduleName_ =
        AddTextHandlerOption(static_cast<TextOptionHandler>(&StdOptionParserC::OnDebugModule), "debug-module");
    helpName_ = AddFlagOption(&help_, 0, "help");
    standardAdded_ = true;
}

StringC StdOptionParserC::ShortForm(const StringC& display) {
    const int longStart = display.Find("--");
    if (longStart < 0) return StringC();
    // For " --help -h" the long form starts at 1 and the search from 3 finds the blank at 7, which
    // gives "-h".
    const int blank = display.Find(longStart + 2, " -");
    return blank < 0 ? StringC() : display.Mid(blank + 1);
}

StringC StdOptionParserC::LongForm(const StringC& display) {
    const int start = display.Find("-");
    if (start < 0) return StringC();
    // For " --help -h" this cuts from 1 up to the blank at 7, giving "--help". A display form with
    // a single-dash name alone also lands in this column.
    const int end = display.Find(start, " ");
    return end < 0 ? display.Mid(start) : display.Mid(start, end - start);
}

void StdOptionParserC::AddHelpRow(const StringC& display, const char* argText, const char* help) {
    StringC longColumn = LongForm(display);
    if (argText != nullptr) longColumn += StringC(" ") + argText;
    helpFormatter_.AddRow(0, ShortForm(display).CStr(), longColumn.CStr(), help);
}

StringC StdOptionParserC::AddFlag(int* dest, int deflt, const char* name, const char* help) {
    const StringC display = AddFlagOption(dest, deflt, name);
    AddHelpRow(display, nullptr, help);
    return display;
}

StringC StdOptionParserC::AddString(char* dest256, const char* name, const char* argText, const char* help) {
    const StringC display = AddStringOption(dest256, name);
    AddHelpRow(display, argText, help);
    return display;
}

int StdOptionParserC::Parse() {
    debugLevel_ = 0;
    // OnDebugModule only adds bits to the mask, so it has to start from zero.
    debugMask_ = 0;
    if (!standardAdded_) RegisterStandard();
    // Added here and not on registration, so the standard options come after the rows added before
    // Parse.
    AddHelpRow(levelName_, "<level>", "Set debug printout level.");
    AddHelpRow(moduleName_, "<module>+", "Set modules list for debug printouts.");
    AddHelpRow(helpName_, nullptr, "Display help message.");
    const int result = ParseArgs();
    DebugStreamC line(0, TRACE_MASK_DEFAULT);
    line << "Debug level=" << debugLevel_ << " debugMask=" << TempFormat("%x\n", debugMask_);
    line.Flush();
    SetDebugLevelMask(debugLevel_, debugMask_);
    if (result != OPTION_OK || help_) PrintHelp(HelpText().CStr());
    return result;
}

StringC StdOptionParserC::HelpText() {
    StringC table;
    helpFormatter_.Format(table);
    return usage_ + table + footer_;
}

int StdOptionParserC::OnDebugLevel(int value, int) {
    DebugStreamC::Enable(1);
    // Only stored here; Parse applies the level together with the module mask once the arguments
    // are read.
    debugLevel_ = value;
    DebugStreamC line(0, TRACE_MASK_DEFAULT);
    line << "Current debug level " << value << "\n";
    line.Flush();
    return OPTION_OK;
}

int StdOptionParserC::OnDebugModule(const char* value, int) {
    DebugStreamC::Enable(1);
    const char* name = value;
    // Takes one name per round: "a,b" gives "a", then "b". An unknown name only prints a warning,
    // and the names after it are still handled.
    for (;;) {
        const char* comma = strchr(name, ',');
        const StringC module = comma ? StringC(name, 0, static_cast<int>(comma - name)) : StringC(name);
        const unsigned bit = DebugModuleMask(module.CStr());
        DebugStreamC line(0, TRACE_MASK_DEFAULT);
        if (bit != 0) {
            debugMask_ |= bit;
            line << "Module to debug " << module << "\n";
        } else {
            line << "WARNING unknown module id " << module << "\n";
        }
        line.Flush();
        if (comma == nullptr) break;
        name = comma + 1;
    }
    return OPTION_OK;
}
