#pragma once

class QLabel;
class QMessageBox;

namespace viewertest {

// The widest line of a label's text laid out as the label lays it out: its
// font, its width, wrapped where a line may break. Wider than the label's
// width means that the label cuts the text off at its edge.
double WidestLine(const QLabel& label);

// The label that shows a message box's text.
const QLabel& BoxLabel(const QMessageBox& box);

}  // namespace viewertest
