#pragma once

#include <QString>

// A text for a message box, cut to what a screen can show: Qt lays out every
// character it is given, so a path or message of megabytes would hold the
// window for minutes. A long line keeps its start and end around "…"; a text
// of many lines keeps its first and last lines around a line "…". Anything
// shorter is returned as it is.
QString BoxText(const QString& text);
