#pragma once
#include "common/ui/ScreenFrame.h"
#include "common/ui/OpenRequest.h"
#include "PersonForm.h"
#include "masterdata/CustomerDraft.h"

#include <QList>
#include <functional>

class AcquaintanceTableModel;
class DraftLinesView;
class ChangeTracker;
class GuarantorTableModel;
class JalaliDateEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTableWidget;
class TvxButton;

// The customer editor: one customer with its guarantors, acquaintances and documents on three
// pages whose tab strip is hidden. What is put into its lists is held in a CustomerDraft, which
// decides what may be kept and saved; the save writes it all at once and closes the editor.
class TfrmCustomers : public ScreenFrame
{
    Q_OBJECT
public:
    // Opened with CustomerEditMode and, to edit or show, SelectedCustomerCode.
    explicit TfrmCustomers(const OpenRequest &request = {}, QWidget *parent = nullptr);
    ~TfrmCustomers() override;

    // The controls of a person's data (the customer's, or the guarantor's with a trailing 1).
    using PersonEditors = PersonForm;

    TEditMode mode() const { return m_mode; }

    QTabWidget *pgcCustomers;
    QWidget *tabCustomers, *tabSponsors, *tabFiles;

    // Customer page.
    PersonEditors customer;
    QLineEdit *&edtCUST_Code = customer.Code;
    QComboBox *&cbbCUST_Sex = customer.Sex;
    JalaliDateEdit *&dtpckrCUST_Birthday = customer.BirthdayPicker;
    QTableView *sgSponsors;
    QTableWidget *sgFiles;
    DraftLinesView *sgCustomerReagent;
    TvxButton *btnCustomer_Save, *btnCustomer_Close;
    TvxButton *btnSponsors_Add, *btnSponsors_Edit, *btnSponsors_View, *btnSponsors_Delete;
    TvxButton *btnFiles_Add, *btnFiles_Delete, *btnFiles_View;

    // Guarantor page.
    PersonEditors sponsor;
    QLineEdit *&edtCUST_Code1 = sponsor.Code;
    DraftLinesView *sgSponsorReagent;
    TvxButton *btnSponsors_Save, *btnSponsors_Close;

    // Documents page.
    QComboBox *cbbFILE_Type;
    QLineEdit *edtFILE_Name, *edtFILE_Path;
    QTableWidget *sgFiles1;
    TvxButton *btnFILE_Path, *btnFiles_Add1, *btnFiles_Save, *btnFiles_Close;

    static QStringList documentKinds();
    // What the editor holds for the customer (its guarantors with their acquaintances, as put into
    // the list; the customer's own fields as of the last save attempt).
    const CustomerDraft &draft() const { return m_draft; }

    // Offers the birthday greetings of a customer about to be saved (the SMS part of the program sets
    // it). Called before the save's transaction, so its question holds no lock; returns the write that
    // queues them (empty: none), run inside the transaction right after the customer row; when that
    // throws DbError the whole save is undone. sexIsFirstChoice: "آقا" is selected.
    using GreetingsHook =
        std::function<std::function<void()>(QWidget *owner, const PersonData &customer, bool sexIsFirstChoice)>;
    static inline GreetingsHook BirthdayGreetings;

public slots:
    void btnCustomer_SaveClick();
    // Back from the customer page: asks to save first when anything was changed.
    void btnCustomer_CloseClick();
    void btnSponsors_AddClick();
    void btnSponsors_EditClick();
    void btnSponsors_ViewClick();
    void btnSponsors_DeleteClick();
    void btnSponsors_SaveClick();
    void btnSponsors_CloseClick();
    void btnFiles_AddClick();
    void btnFiles_DeleteClick();
    void btnFiles_ViewClick();
    void btnFILE_PathClick();
    void btnFiles_Add1Click();
    void btnFiles_SaveClick();
    void btnFiles_CloseClick();
    // Fills the file fields as the file picker does.
    void pickFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCustomerPage();
    QWidget *buildSponsorPage();
    QWidget *buildFilesPage();
    void showPage(QWidget *page);
    void loadCustomer();
    // Every field and list empty, as for a new customer.
    void clearCustomer();
    void makeReadOnly();

    // Enter in the code fields.
    bool checkCustomerCodeOnEnter();
    bool checkSponsorCodeOnEnter();
    bool putSponsorIntoList();
    void showSponsorPage(TEditMode mode);
    // The current row of the guarantor list when it holds a guarantor; -1 otherwise.
    int currentSponsorRow() const;
    void showDocuments(QTableWidget *grid, const QList<DocumentData> &rows);
    // The draft with the customer page's fields read into it.
    void collect();
    void showProblem(const CustomerDraft::Problem &problem, const PersonEditors &e);

    TEditMode m_mode = emNew;
    QString m_openedCode;
    QString m_loadedStamp; // of the stored customer as loaded (CustomerStore::stamp)
    CustomerDraft m_draft;
    QList<DocumentData> m_pendingDocuments; // chosen on the documents page, not yet put into the list
    GuarantorTableModel *m_guarantors = nullptr;
    AcquaintanceTableModel *m_acquaintances = nullptr; // the customer's own, in the draft
    // The acquaintances of the guarantor on its page, put into the draft with it.
    QList<AcquaintanceData> m_sponsorAcquaintances;
    AcquaintanceTableModel *m_sponsorAcquaintanceLines = nullptr;
    int m_sponsorRow = -1;          // the guarantor being edited on the guarantor page
    TEditMode m_sponsorMode = emNew; // how the guarantor page was opened
    QString m_lastFolder;
    ChangeTracker *m_customerChanges = nullptr; // the customer page with its lists
    ChangeTracker *m_sponsorChanges = nullptr;  // the guarantor page, since the guarantor was shown
};
