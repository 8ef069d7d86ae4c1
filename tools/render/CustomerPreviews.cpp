// Previews of the customer editor: its three pages, filled with sample data, in each mode.
#include "PreviewRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/TDM.h"
#include "masterdata/CustomerStore.h"
#include "common/ui/DraftLinesView.h"
#include "masterdata/ui/TfrmCustomers.h"
#include "shell/ui/TfrmMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

namespace {
// Builds one sample person. The four arguments set the code, name, family and sex. Every other
// field (father, birth data, phones, e-mail, addresses, work details) gets the same fixed text on
// every call, so the guarantors seeded below share those values with the customer.
PersonData samplePerson(const QString &code, const QString &name, const QString &family, const QString &sex)
{
    PersonData p;
    p.Code = code;
    p.Sex = sex;
    p.Name = name;
    p.Family = family;
    p.Father = QStringLiteral("محمود");
    p.Birthday = QStringLiteral("1362/07/15");
    p.BirthCity = QStringLiteral("اصفهان");
    p.ID = QStringLiteral("4521");
    p.Tel1 = QStringLiteral("031-32214455");
    p.Tel2 = QStringLiteral("031-32214456");
    p.Mobile1 = QStringLiteral("09131234567");
    p.Mobile2 = QStringLiteral("09351112233");
    p.Email = QStringLiteral("karimi@example.ir");
    p.HomePost = QStringLiteral("8174673111");
    p.HomeAddress = QStringLiteral("اصفهان، خیابان چهارباغ بالا، کوچه گلستان، پلاک ۱۲");
    p.WorkName = QStringLiteral("شرکت فولاد سپاهان");
    p.WorkTel = QStringLiteral("031-35550000");
    p.WorkFax = QStringLiteral("031-35550001");
    p.WorkPost = QStringLiteral("8199911111");
    p.WorkAddress = QStringLiteral("اصفهان، شهرک صنعتی جی، خیابان سوم");
    p.WorkSalary = QStringLiteral("180000000");
    p.WorkTime = QStringLiteral("8 سال");
    p.Work = QStringLiteral("مهندس تولید");
    return p;
}

// Code of the seeded customer. seedCustomer stores it, and openEditor puts the same code in its
// open request, so the edit and view previews open exactly this record.
const QString kCode = QStringLiteral("0012345679");

// Saves one full customer through CustomerStore on the database TDM hands out. It holds the
// person, two guarantors, two acquaintances of the customer, two acquaintances of a guarantor and
// three documents, so every page and grid of the editor has rows. There is no check for an
// existing kCode here: each openEditor call saves it again.
void seedCustomer()
{
    CustomerData c;
    c.Customer = samplePerson(kCode, QStringLiteral("علیرضا"), QStringLiteral("کریمی"), QStringLiteral("آقا"));
    c.Guarantors << samplePerson(QStringLiteral("1234567891"), QStringLiteral("حسین"), QStringLiteral("رضایی"),
                                 QStringLiteral("آقا"))
                 << samplePerson(QStringLiteral("0550123458"), QStringLiteral("فاطمه"), QStringLiteral("موسوی"),
                                 QStringLiteral("خانم"));
    c.Acquaintances << AcquaintanceData{QStringLiteral("1"), QStringLiteral("مهدی"), QStringLiteral("کریمی"),
                                        QStringLiteral("برادر"), QStringLiteral("031-32210000"), QStringLiteral("09130000001")}
                    << AcquaintanceData{QStringLiteral("2"), QStringLiteral("زهرا"), QStringLiteral("احمدی"),
                                        QStringLiteral("همکار"), QStringLiteral("031-32210001"), QStringLiteral("09130000002")};
    // Both guarantor acquaintances carry the first guarantor's code in their first field. The
    // customer's own acquaintances carry the row texts "1" and "2" there instead.
    c.GuarantorAcquaintances << AcquaintanceData{QStringLiteral("1234567891"), QStringLiteral("رضا"), QStringLiteral("رضایی"),
                                                 QStringLiteral("پدر"), QStringLiteral("031-1"), QStringLiteral("09120000003")}
                             << AcquaintanceData{QStringLiteral("1234567891"), QStringLiteral("سمیرا"), QStringLiteral("نوری"),
                                                 QStringLiteral("همسایه"), QStringLiteral("031-2"), QStringLiteral("09120000004")};
    // Each document holds a row number, a type caption, the file name and that same name under a
    // folder path.
    c.Documents << DocumentData{QStringLiteral("1"), QStringLiteral("کارت ملی"), QStringLiteral("کارت-ملی-کریمی.jpg"),
                                QStringLiteral("/home/shop/مدارک/کارت-ملی-کریمی.jpg")}
                << DocumentData{QStringLiteral("2"), QStringLiteral("فیش حقوق"), QStringLiteral("fish-hoghoogh-1403.pdf"),
                                QStringLiteral("/home/shop/مدارک/fish-hoghoogh-1403.pdf")}
                << DocumentData{QStringLiteral("3"), QStringLiteral("نامه معرفی سازمان/شرکت"), QStringLiteral("moarefi.pdf"),
                                QStringLiteral("/home/shop/مدارک/moarefi.pdf")};
    // The save runs before any window is built, so the editor opened afterwards reads a stored
    // record.
    CustomerStore(TDM::instance().db()).save(c);
}

// The main window with the editor opened in the given mode.
TfrmCustomers *openEditor(TfrmMainForm **mainOut, TEditMode mode)
{
    // Seeding comes first, so the frame opened below finds the customer in the database.
    seedCustomer();
    auto *main = new TfrmMainForm;
    // Both timers of the main window are stopped before it is shown, so neither fires while the
    // preview is drawn.
    main->tmrSMSCheck.stop();
    main->tmrStart.stop();
    // Every preview window takes the registry's screen size, so all pictures have the same
    // dimensions.
    main->resize(PreviewRegistry::screenSize());
    main->show();
    *mainOut = main;
    // Opens the frame named frmCustomers with a request carrying the mode and kCode. The result is
    // cast to the editor type so callers can drive its controls and handlers directly.
    return qobject_cast<TfrmCustomers *>(main->ShowFrame(QStringLiteral("frmCustomers"), OpenRequest::customer(mode, kCode)));
}
} // namespace

// A new customer being typed: the editor opens in emNew mode, and a second sample person's values
// are set one control at a time. One acquaintance row is also filled.
REGISTER_PREVIEW("customer_new_typed", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emNew);
    PersonData p = samplePerson(QStringLiteral("2271930413"), QStringLiteral("نرگس"), QStringLiteral("صادقی"), QStringLiteral("خانم"));
    f->edtCUST_Code->setText(p.Code);
    f->cbbCUST_Sex->setCurrentIndex(1);
    f->customer.Name->setText(p.Name);
    f->customer.Family->setText(p.Family);
    f->customer.Father->setText(p.Father);
    f->customer.Mobile1->setText(p.Mobile1);
    f->customer.HomeAddress->setPlainText(p.HomeAddress);
    f->customer.WorkSalary->setText(p.WorkSalary);
    // Writes row 0 of the acquaintances grid through its model, in columns 1 to 3; column 0 is not
    // written.
    QAbstractItemModel *acquaintances = f->sgCustomerReagent->model();
    acquaintances->setData(acquaintances->index(0, 1), QStringLiteral("پریسا"));
    acquaintances->setData(acquaintances->index(0, 2), QStringLiteral("صادقی"));
    acquaintances->setData(acquaintances->index(0, 3), QStringLiteral("خواهر"));
    return static_cast<QWidget *>(main);
});
// The seeded customer opened in edit mode, with the fields loaded from the stored record.
REGISTER_PREVIEW("customer_edit", [] {
    TfrmMainForm *main;
    openEditor(&main, emEdit);
    return static_cast<QWidget *>(main);
});
// The same stored record in view mode.
REGISTER_PREVIEW("customer_view", [] {
    TfrmMainForm *main;
    openEditor(&main, emView);
    return static_cast<QWidget *>(main);
});
// Selects the first of the two seeded guarantors, then calls the edit button's handler directly.
// The guarantor entry is therefore shown as opened from the grid.
REGISTER_PREVIEW("customer_sponsor_edit", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emEdit);
    f->sgSponsors->setCurrentIndex(f->sgSponsors->model()->index(0, 0));
    f->btnSponsors_EditClick();
    return static_cast<QWidget *>(main);
});
// Row 1 selects the second seeded guarantor before the view handler runs.
REGISTER_PREVIEW("customer_sponsor_view", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emView);
    f->sgSponsors->setCurrentIndex(f->sgSponsors->model()->index(1, 0));
    f->btnSponsors_ViewClick();
    return static_cast<QWidget *>(main);
});
// On a new customer, the add handler opens an empty guarantor entry.
REGISTER_PREVIEW("customer_sponsor_new", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emNew);
    f->btnSponsors_AddClick();
    return static_cast<QWidget *>(main);
});
// Fills the files page. After the add handler, each document is entered by choosing a type index,
// picking a path and pressing the second add button. The third pick is not followed by
// btnFiles_Add1Click, so it stays in the entry fields.
REGISTER_PREVIEW("customer_files_page", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emEdit);
    f->btnFiles_AddClick();
    f->cbbFILE_Type->setCurrentIndex(1);
    f->pickFile(QStringLiteral("/home/shop/مدارک/shenasnameh-karimi.jpg"));
    f->btnFiles_Add1Click();
    f->cbbFILE_Type->setCurrentIndex(2);
    f->pickFile(QStringLiteral("/home/shop/مدارک/ghabz-ab-1403-06.pdf"));
    f->btnFiles_Add1Click();
    f->cbbFILE_Type->setCurrentIndex(7);
    f->pickFile(QStringLiteral("/home/shop/مدارک/cheque-sayad-2231.png"));
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("customer_edit_documents", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emEdit);
    // The lists tab widget is found by its object name; index 1 is chosen here and index 2 in the
    // next preview.
    f->findChild<QTabWidget *>(QStringLiteral("pgcCustomerLists"))->setCurrentIndex(1);
    return static_cast<QWidget *>(main);
});
REGISTER_PREVIEW("customer_edit_acquaintances", [] {
    TfrmMainForm *main;
    TfrmCustomers *f = openEditor(&main, emEdit);
    f->findChild<QTabWidget *>(QStringLiteral("pgcCustomerLists"))->setCurrentIndex(2);
    return static_cast<QWidget *>(main);
});
