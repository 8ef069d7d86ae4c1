/*
 * Builds one person's fields on the customer editor, as a grid of label/field pairs, three to a
 * line. The guarantor variant adds a trailing 1 to most object names. It keeps the birthday as
 * plain text instead of a date picker, so exactly one of BirthdayPicker and BirthdayText is set.
 * read collects the trimmed field texts into a PersonData, write puts one back, clear empties the
 * fields and setReadOnly locks them. All four dereference the field pointers, so build must run
 * first.
 */
#include "PersonForm.h"
#include "common/MoneyBounds.h"
#include "common/ui/AmountFieldFormat.h"
#include "common/ui/AppLook.h"
#include "common/ui/JalaliDateEdit.h"
#include "common/ui/TextLimit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

QWidget *PersonForm::buildForm(QWidget *parent, QObject *keyFilter, bool guarantor)
{
    // The suffix keeps the two forms' object names apart: edtCUST_Name for the customer,
    // edtCUST_Name1 for the guarantor.
    const QString s = guarantor ? QStringLiteral("1") : QString();
    auto *form = new QWidget(parent);
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);

    // Each single-line field gets the suffixed name, the shared key filter and the name-length
    // limit.
    auto edit = [&](const char *name) {
        auto *le = new QLineEdit(form);
        le->setObjectName(QLatin1String(name) + s);
        le->installEventFilter(keyFilter);
        TextLimit::apply(le, MoneyBounds::kMaxNameLength);
        return le;
    };
    // Memos have a fixed height of 44 and the text-length limit. Tab moves focus on instead of
    // typing a tab character.
    auto memo = [&](const char *name) {
        auto *m = new QPlainTextEdit(form);
        m->setObjectName(QLatin1String(name) + s);
        m->setFixedHeight(44);
        m->setTabChangesFocus(true);
        TextLimit::apply(m, MoneyBounds::kMaxTextLength);
        return m;
    };
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, form);
        l->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        return l;
    };

    Code = edit("edtCUST_Code");
    // Accepts zero to ten digits. An empty field stays valid, so the code can be erased while
    // typing.
    Code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), Code));
    // Digits read left to right even in a right-to-left form.
    Code->setLayoutDirection(Qt::LeftToRight);
    Sex = new QComboBox(form);
    Sex->setObjectName(QStringLiteral("cbbCUST_Sex") + s);
    // Index 0 and 1 are the only choices; write and clear use -1 for "none chosen".
    Sex->addItems({QStringLiteral("آقا"), QStringLiteral("خانم")});
    Sex->installEventFilter(keyFilter);
    Name = edit("edtCUST_Name");
    Family = edit("edtCUST_Family");
    Father = edit("edtCUST_Father");
    QWidget *birthday;
    if (guarantor) {
        BirthdayText = new QLineEdit(form);
        // Named directly rather than through edit(), so this field has no name-length limit.
        BirthdayText->setObjectName(QStringLiteral("edtCUST_Birthday1"));
        BirthdayText->installEventFilter(keyFilter);
        birthday = BirthdayText;
    } else {
        BirthdayPicker = new JalaliDateEdit(form);
        BirthdayPicker->setObjectName(QStringLiteral("dtpckrCUST_Birthday"));
        BirthdayPicker->installEventFilter(keyFilter);
        // The sections are laid out by the direction in force when the format is set: set it again
        // now that the field is left to right, so the year stays on the left.
        BirthdayPicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        birthday = BirthdayPicker;
    }
    BirthCity = edit("edtCUST_BirthCity");
    ID = edit("edtCUST_ID");
    Tel1 = edit("edtCUST_Tel1");
    Tel2 = edit("edtCUST_Tel2");
    Tel3 = edit("edtCUST_Tel3");
    Mobile1 = edit("edtCUST_Mobile1");
    Mobile2 = edit("edtCUST_Mobile2");
    Mobile3 = edit("edtCUST_Mobile3");
    Email = edit("edtCUST_Email");
    HomePost = edit("edtCUST_Home_Post");
    HomeAddress = memo("mmoCUST_Home_Address");
    WorkName = edit("edtCUST_Work_Name");
    WorkTel = edit("edtCUST_Work_Tel");
    WorkFax = edit("edtCUST_Work_Fax");
    WorkPost = edit("edtCUST_Work_Post");
    WorkAddress = memo("mmoCUST_Work_Address");
    WorkSalary = edit("edtCUST_Work_Salary");
    // read() takes the salary through AmountFieldFormat::plain instead of a plain trim.
    AmountFieldFormat::attach(WorkSalary);
    WorkSalary->setPlaceholderText(QStringLiteral("ریال، بدون اعشار"));
    WorkTime = edit("edtCUST_Work_Time");
    Work = edit("edtCUST_Work");

    // Three label/field pairs per line, right to left; each address memo shares its line with its post cod
    struct Place {
        QString caption;
        QWidget *widget;
        int row, pair, span;
    };
    // Each entry gives the caption, the field, the grid line, the pair position (0 to 2, right to
    // left) and how many pairs the field spans.
    const QList<Place> places = {
        {guarantor ? QStringLiteral("کدملی ضامن :") : QStringLiteral("کد ملی مشتری :"), Code, 0, 0, 1},
        {QStringLiteral("جنسیت :"), Sex, 0, 1, 1},
        {QStringLiteral("نام  :"), Name, 0, 2, 1},
        {QStringLiteral("نام  خانوادگی:"), Family, 1, 0, 1},
        {QStringLiteral("نام پدر :"), Father, 1, 1, 1},
        {QStringLiteral("تاریخ تولد :"), birthday, 1, 2, 1},
        {QStringLiteral("محل صدور :"), BirthCity, 2, 0, 1},
        {QStringLiteral("شماره شناسنامه :"), ID, 2, 1, 1},
        {QStringLiteral("آدرس ایمیل :"), Email, 2, 2, 1},
        {QStringLiteral("تلفن ثابت 1 :"), Tel1, 3, 0, 1},
        {QStringLiteral("تلفن ثابت 2 :"), Tel2, 3, 1, 1},
        {QStringLiteral("تلفن ثابت 3 :"), Tel3, 3, 2, 1},
        {QStringLiteral("تلفن همراه 1 :"), Mobile1, 4, 0, 1},
        {QStringLiteral("تلفن همراه 2 :"), Mobile2, 4, 1, 1},
        {QStringLiteral("تلفن همراه 3 :"), Mobile3, 4, 2, 1},
        {QStringLiteral("آدرس سکونت :"), HomeAddress, 5, 0, 2},
        {QStringLiteral("کدپستی :"), HomePost, 5, 2, 1},
        {QStringLiteral("نام محل کار :"), WorkName, 6, 0, 1},
        {QStringLiteral("تلفن محل کار :"), WorkTel, 6, 1, 1},
        {QStringLiteral("دورنگار محل کار :"), WorkFax, 6, 2, 1},
        {QStringLiteral("آدرس محل کار :"), WorkAddress, 7, 0, 2},
        {QStringLiteral("کدپستی :"), WorkPost, 7, 2, 1},
        {QStringLiteral("شغل :"), Work, 8, 0, 1},
        {QStringLiteral("مدت اشتغال :"), WorkTime, 8, 1, 1},
        {QStringLiteral("درآمد ماهیانه :"), WorkSalary, 8, 2, 1},
    };
    for (const Place &p : places) {
        QLabel *l = label(p.caption);
        l->setBuddy(p.widget);
        // Labels go in the even columns. A memo's label is aligned to the top so it sits by the
        // memo's first line.
        grid->addWidget(l, p.row, p.pair * 2, p.span > 1 ? Qt::AlignTop : Qt::Alignment());
        // Fields go in the odd columns and span 2·span−1 columns. HomeAddress, at pair 0 with span
        // 2, takes columns 1 to 3, leaving columns 4 and 5 for its post code.
        grid->addWidget(p.widget, p.row, p.pair * 2 + 1, 1, p.span * 2 - 1);
    }
    // Only the field columns share extra width; the label columns keep their natural width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    // Fields keep a usable width: a screen too narrow for them scrolls instead.
    for (const Place &p : places)
        p.widget->setMinimumWidth(p.span > 1 ? 240 : 110);
    // Row 9, below the last line (row 8), takes the spare height so the fields stay packed at the
    // top.
    grid->setRowStretch(9, 1);
    return form;
}

QGroupBox *PersonForm::build(QWidget *parent, QObject *keyFilter, bool guarantor)
{
    auto *box = new QGroupBox(parent);
    // The box font is bold. The form is set back to regular weight so its fields and labels do not
    // inherit the bold.
    box->setFont(AppLook::font(13, true));
    auto *layout = new QVBoxLayout(box);
    QWidget *form = buildForm(box, keyFilter, guarantor);
    form->setFont(AppLook::font(13));
    layout->addWidget(form);
    return box;
}

PersonData PersonForm::read() const
{
    PersonData p;
    p.Code = Code->text().trimmed();
    // After clear() the index is -1, and the sex reads as empty.
    p.Sex = Sex->currentIndex() < 0 ? QString() : Sex->currentText().trimmed();
    p.Name = Name->text().trimmed();
    p.Family = Family->text().trimmed();
    p.Father = Father->text().trimmed();
    // The customer form reads the picker's date text; the guarantor form reads what was typed.
    p.Birthday = BirthdayPicker ? BirthdayPicker->dateText() : BirthdayText->text().trimmed();
    p.BirthCity = BirthCity->text().trimmed();
    p.ID = ID->text().trimmed();
    p.Tel1 = Tel1->text().trimmed();
    p.Tel2 = Tel2->text().trimmed();
    p.Tel3 = Tel3->text().trimmed();
    p.Mobile1 = Mobile1->text().trimmed();
    p.Mobile2 = Mobile2->text().trimmed();
    p.Mobile3 = Mobile3->text().trimmed();
    p.Email = Email->text().trimmed();
    p.HomePost = HomePost->text().trimmed();
    p.HomeAddress = HomeAddress->toPlainText().trimmed();
    p.WorkName = WorkName->text().trimmed();
    p.WorkTel = WorkTel->text().trimmed();
    p.WorkFax = WorkFax->text().trimmed();
    p.WorkPost = WorkPost->text().trimmed();
    p.WorkAddress = WorkAddress->toPlainText().trimmed();
    // The salary goes through AmountFieldFormat::plain instead of a plain trim.
    p.WorkSalary = AmountFieldFormat::plain(WorkSalary->text());
    p.WorkTime = WorkTime->text().trimmed();
    p.Work = Work->text().trimmed();
    return p;
}

void PersonForm::write(const PersonData &p)
{
    Code->setText(p.Code);
    // findText gives -1 for an empty or unknown value, which leaves no sex chosen.
    Sex->setCurrentIndex(Sex->findText(p.Sex));
    Name->setText(p.Name);
    Family->setText(p.Family);
    Father->setText(p.Father);
    // Only the field this form built is written.
    if (BirthdayPicker)
        BirthdayPicker->loadStoredText(p.Birthday);
    else
        BirthdayText->setText(p.Birthday);
    BirthCity->setText(p.BirthCity);
    ID->setText(p.ID);
    Tel1->setText(p.Tel1);
    Tel2->setText(p.Tel2);
    Tel3->setText(p.Tel3);
    Mobile1->setText(p.Mobile1);
    Mobile2->setText(p.Mobile2);
    Mobile3->setText(p.Mobile3);
    Email->setText(p.Email);
    HomePost->setText(p.HomePost);
    HomeAddress->setPlainText(p.HomeAddress);
    WorkName->setText(p.WorkName);
    WorkTel->setText(p.WorkTel);
    WorkFax->setText(p.WorkFax);
    WorkPost->setText(p.WorkPost);
    WorkAddress->setPlainText(p.WorkAddress);
    WorkSalary->setText(p.WorkSalary);
    WorkTime->setText(p.WorkTime);
    Work->setText(p.Work);
}

void PersonForm::clear()
{
    // Writing a default PersonData empties every field. The sex index and the picker are then set
    // explicitly.
    write(PersonData{});
    Sex->setCurrentIndex(-1);
    if (BirthdayPicker)
        BirthdayPicker->setToday();
}

void PersonForm::setReadOnly(bool readOnly)
{
    // BirthdayText is null on the customer form; the null check skips it.
    for (QLineEdit *le : {Code, Name, Family, Father, BirthCity, ID, Tel1, Tel2, Tel3, Mobile1,
                          Mobile2, Mobile3, Email, HomePost, WorkName, WorkTel, WorkFax, WorkPost,
                          WorkSalary, WorkTime, Work, BirthdayText})
        if (le) {
            le->setReadOnly(readOnly);
            AppLook::setReadOnlyLook(le, readOnly);
        }
    for (QPlainTextEdit *m : {HomeAddress, WorkAddress}) {
        m->setReadOnly(readOnly);
        AppLook::setReadOnlyLook(m, readOnly);
    }
    // The combo box and the date picker are disabled rather than made read-only.
    Sex->setEnabled(!readOnly);
    if (BirthdayPicker)
        BirthdayPicker->setEnabled(!readOnly);
}
