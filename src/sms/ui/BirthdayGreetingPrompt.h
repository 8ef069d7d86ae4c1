#pragma once
#include "masterdata/CustomerRecord.h"

class QWidget;

// Offers the birthday greetings of a customer the customer editor has just written, and queues them
// when the user agrees. Installed as the customer editor's greetings hook when the screens load.
class BirthdayGreetingPrompt
{
public:
    static void offer(QWidget *owner, const PersonData &customer, bool sexIsFirstChoice);
};
