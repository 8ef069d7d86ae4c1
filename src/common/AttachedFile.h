#pragma once
#include <QString>

// The rule for opening a file attached to a customer or an invoice (a scanned document or cheque):
// it is opened with the desktop's program for its type, and a program among the attachments is
// never run, whatever its name or permissions say.
namespace AttachedFile {

enum class Verdict {
    Openable,
    Missing, // no file at that path (or not a plain file)
    Program, // executable, or of a type that runs as a program (.desktop, .sh, .exe ...)
};

Verdict check(const QString &path);

// Persian messages for a refusal and for a file no program could open.
QString missingMessage();
QString programMessage();
QString notOpenedMessage();

} // namespace AttachedFile
