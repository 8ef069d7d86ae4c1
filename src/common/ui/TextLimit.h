#pragma once

class QLineEdit;
class QPlainTextEdit;

// Holds a field to at most `limit` characters and shows the limit in the field's tip, so a name
// pasted by mistake (tens of thousands of characters) never reaches a list or a print.
namespace TextLimit {
void apply(QLineEdit *edit, int limit);
// A multi-line field has no length of its own: what passes the limit is cut as it is typed or pasted.
void apply(QPlainTextEdit *edit, int limit);
} // namespace TextLimit
