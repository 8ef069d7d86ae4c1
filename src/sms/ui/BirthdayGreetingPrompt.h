#pragma once
#include "masterdata/CustomerRecord.h"

#include <functional>

class QWidget;

// Asks about the birthday greetings of a customer the customer editor is about to save, before the
// save's transaction, and hands back the write the save runs inside it when the user agrees.
// Installed as the customer editor's greetings hook when the screens load.
class BirthdayGreetingPrompt
{
public:
    static std::function<void()> offer(QWidget *owner, const PersonData &customer, bool sexIsFirstChoice);
};
