#pragma once
#include "masterdata/CustomerRecord.h"

class JalaliDateEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QWidget;

// The fields of one person's data on the customer editor: the customer's, or a guarantor's whose
// object names carry a trailing 1. The customer's birthday is a date picker; a guarantor's is kept
// as typed.
struct PersonForm {
    QLineEdit *Code = nullptr, *Name = nullptr, *Family = nullptr, *Father = nullptr, *BirthCity = nullptr,
              *ID = nullptr, *Tel1 = nullptr, *Tel2 = nullptr, *Tel3 = nullptr, *Mobile1 = nullptr,
              *Mobile2 = nullptr, *Mobile3 = nullptr, *Email = nullptr, *HomePost = nullptr, *WorkName = nullptr,
              *WorkTel = nullptr, *WorkFax = nullptr, *WorkPost = nullptr, *WorkSalary = nullptr,
              *WorkTime = nullptr, *Work = nullptr;
    QComboBox *Sex = nullptr;
    JalaliDateEdit *BirthdayPicker = nullptr; // customer
    QLineEdit *BirthdayText = nullptr;        // guarantor: plain text, stored as typed
    QPlainTextEdit *HomeAddress = nullptr, *WorkAddress = nullptr;

    // Makes the fields in a box; keyFilter sees their key presses (Enter, digits of the code).
    QGroupBox *build(QWidget *parent, QObject *keyFilter, bool guarantor);
    PersonData read() const;
    void write(const PersonData &p);
    // Empty, no sex chosen, the birthday picker on today.
    void clear();
    void setReadOnly(bool readOnly);

private:
    QWidget *buildForm(QWidget *parent, QObject *keyFilter, bool guarantor);
};
