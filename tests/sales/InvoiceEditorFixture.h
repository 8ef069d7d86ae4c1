#pragma once

// What the invoice editor's test programs share: a shop with two customers, two articles in stock
// and installment settings, the editor opened as a desk opens it, and the questions a sale asks.

#include "InvoiceTyping.h"
#include "common/ui/DraftLinesView.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TvxButton.h"
#include "sales/ui/TfrmInvoice.h"

// The editor's controls the tests reach through its members.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QSqlDatabase>
#include <QStringList>

class TList;

namespace InvoiceEditorFixture {
inline const QString kMobile = QStringLiteral("09121234567");
inline const QString kMissingCustomer = QStringLiteral("هشدار|درج کدمشتری الزامی می باشد. لطفاً آن را درج نمایید.");
inline const QString kScheduleQuestion = QStringLiteral("پیام|آیا مایل هستید این فاکتور قسط بندی شود؟");
inline const QString kReminderQuestion = QStringLiteral("پیام|آیا پیامک سررسید اقساط به این مشتری ارسال شود؟");

inline const QStringList kTables = {QStringLiteral("InvoiceList"), QStringLiteral("InvoiceData"), QStringLiteral("Cheques"),
                                    QStringLiteral("Files"), QStringLiteral("Installments"), QStringLiteral("SMSList")};

void seed(const QSqlDatabase &db);
TfrmInvoice *open(TEditMode mode, const QString &number = QString(), bool installmented = false);
bool closed(const QPointer<TfrmInvoice> &f);
TList *openPicker();
// Chooses the open picker's row holding `code` and presses "select".
void pick(const QString &code);

using InvoiceTyping::commit;
using InvoiceTyping::shown;

// An editor filled enough to be saved: customer, one article line, terms.
void fillSaleable(TfrmInvoice *f);
QStringList stored(const QSqlDatabase &db);
} // namespace InvoiceEditorFixture
