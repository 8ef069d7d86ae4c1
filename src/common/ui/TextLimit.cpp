#include "TextLimit.h"
#include "common/MoneyBounds.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace TextLimit {

void apply(QLineEdit *edit, int limit)
{
    edit->setMaxLength(limit);
    edit->setToolTip(MoneyBounds::lengthHint(limit));
}

void apply(QPlainTextEdit *edit, int limit)
{
    edit->setToolTip(MoneyBounds::lengthHint(limit));
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        // Cutting changes the text again; that second call finds it within the limit.
        edit->setPlainText(text.left(limit));
        edit->moveCursor(QTextCursor::End);
    });
}

} // namespace TextLimit
