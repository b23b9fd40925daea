#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/StringC.h"

// An error of a log source: the source's error, then its cause, each a
// template of one table with its values. The English text is each template
// filled in turn; the window fills the catalogue's German template (context
// "SourceError") with the same values. Values are texts as they come (paths,
// numbers, system and driver messages) and are never translated.
class SourceError {
public:
    // The templates, in the order of the table; "%1" to "%3" stand for values.
    enum class Id {
        Outside,  // a system's or driver's text as it comes
        FileInitFailed,
        FileOpenFailed,
        NotRegularFile,
        FileReadFailed,
        LineUnparsed,
        LineWrongDate,
        LineWithNul,
        OutOfMemory,
        TooBig,
        Stopped,
        WrongPattern,
        JournalOpenFailed,
        JournalReadFailed,
        JournalPathFailed,
        JournalNotToItsEnd,
        JournalBroken,
        JournalShort,
        JournalDamaged,
        ConnectFailed,
        DriverMessage,
        NotConnected,
        DatabaseReadFailed,
        NoAnswer,
        NoFreeConnection,
    };
    struct Template {
        Id id;
        const char* english;
        bool translated;  // the catalogue has it in German; the others read as written in either language
    };
    // A template's text in some language.
    using TemplateText = std::function<std::string(const Template&)>;

    SourceError() = default;
    // Not explicit: an Id alone is its template without values.
    SourceError(Id id, std::vector<std::string> values = {});
    // A text from outside the viewer; an empty one is no error.
    static SourceError Outside(const char* text);

    // This error followed by its cause, after a blank.
    SourceError& Because(const SourceError& cause);

    bool IsEmpty() const { return parts.empty(); }
    // Each part's template in a language, filled, the parts joined by blanks.
    std::string Text(const TemplateText& templateText) const;
    StringC English() const;

    // The whole table, in the order of Id.
    static std::span<const Template> Templates();

private:
    struct Part {
        Id id;
        std::vector<std::string> values;
    };

    // Each "%n" of the text with the nth value, in one pass: a value is never
    // read for markers itself.
    static std::string Filled(const std::string& text, const std::vector<std::string>& values);

    std::vector<Part> parts;
};
