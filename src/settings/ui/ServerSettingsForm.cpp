/*
 * Lays out the database engine choice and the PostgreSQL connection fields in one grid, fills them
 * from a DatabaseSettings and reads them back, and tries the typed server on a worker.
 * engineChanged decides which controls are enabled: the server fields need PostgreSQL chosen and
 * m_editable set, and the test button needs PostgreSQL chosen and no test running. For that reason
 * load, setEditable, the engine signal, and both the start and the end of a test call it after
 * they change state. The worker and the window thread share a single Result: the worker fills it,
 * and the finished handler shows it and emits connectionTested.
 */
#include "ServerSettingsForm.h"
#include "SettingsFields.h"
#include "common/Palette.h"
#include "common/ui/TvxButton.h"
#include "data/BackgroundTask.h"
#include "data/ServerConnectionCheck.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

using namespace SettingsFields;

QString ServerSettingsForm::engineCaption(DatabaseSettings::Engine engine)
{
    return engine == DatabaseSettings::Engine::PostgreSql ? QStringLiteral("سرور پایگاه داده PostgreSQL (چند دستگاه)")
                                                          : QStringLiteral("فایل داخلی برنامه (پیش فرض، یک دستگاه)");
}

QString ServerSettingsForm::testingText() { return QStringLiteral("در حال آزمایش اتصال به سرور ..."); }

ServerSettingsForm::ServerSettingsForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmServerSettings"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);

    cbbDatabaseEngine = new QComboBox(this);
    cbbDatabaseEngine->setObjectName(QStringLiteral("cbbDatabaseEngine"));
    // Each item holds the engine's int value as data, so load finds an item with findData, and
    // settings and engineChanged read currentData rather than relying on item order.
    cbbDatabaseEngine->addItem(engineCaption(DatabaseSettings::Engine::Sqlite), int(DatabaseSettings::Engine::Sqlite));
    cbbDatabaseEngine->addItem(engineCaption(DatabaseSettings::Engine::PostgreSql), int(DatabaseSettings::Engine::PostgreSql));
    grid->addWidget(fieldLabel(this, QStringLiteral("محل اطلاعات")), 0, 0);
    grid->addWidget(cbbDatabaseEngine, 0, 1, 1, 2);

    // Addresses, names and numbers of a server read left to right.
    auto latin = [](QLineEdit *e) {
        e->setLayoutDirection(Qt::LeftToRight);
        e->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        return e;
    };
    edtServerHost = latin(lineEdit(this, "edtServerHost", 255));
    edtServerHost->setPlaceholderText(QStringLiteral("192.168.1.10"));
    edtServerPort = new QSpinBox(this);
    edtServerPort->setObjectName(QStringLiteral("edtServerPort"));
    // The spin box clamps a stored port outside 1..65535 to the nearest bound.
    edtServerPort->setRange(1, 65535);
    edtServerPort->setValue(DatabaseSettings::DefaultPort);
    edtServerPort->setLayoutDirection(Qt::LeftToRight);
    edtServerPort->setFixedHeight(28);
    edtServerDatabase = latin(lineEdit(this, "edtServerDatabase", 63));
    edtServerUser = latin(lineEdit(this, "edtServerUser", 63));
    edtServerPassword = latin(lineEdit(this, "edtServerPassword", 128));
    edtServerPassword->setEchoMode(QLineEdit::Password);

    grid->addWidget(fieldLabel(this, QStringLiteral("نشانی سرور")), 1, 0);
    grid->addWidget(edtServerHost, 1, 1, 1, 2);
    grid->addWidget(fieldLabel(this, QStringLiteral("درگاه")), 2, 0);
    grid->addWidget(edtServerPort, 2, 1);
    grid->addWidget(fieldLabel(this, QStringLiteral("نام پایگاه داده")), 3, 0);
    grid->addWidget(edtServerDatabase, 3, 1, 1, 2);
    grid->addWidget(fieldLabel(this, QStringLiteral("نام کاربری")), 4, 0);
    grid->addWidget(edtServerUser, 4, 1, 1, 2);
    grid->addWidget(fieldLabel(this, QStringLiteral("رمز عبور")), 5, 0);
    grid->addWidget(edtServerPassword, 5, 1, 1, 2);

    btnTestConnection = button(this, "btnTestConnection", QStringLiteral("آزمایش اتصال"), Palette::Navy, 30);
    btnTestConnection->setMinimumWidth(150);
    grid->addWidget(btnTestConnection, 6, 1);
    lblConnectionResult = new QLabel(this);
    lblConnectionResult->setObjectName(QStringLiteral("lblConnectionResult"));
    lblConnectionResult->setWordWrap(true);
    grid->addWidget(lblConnectionResult, 7, 0, 1, 3);
    // Only column 2 stretches. The labels and the port box therefore keep their natural width, and
    // the fields spanning columns 1 and 2 take the spare room.
    grid->setColumnStretch(2, 1);

    connect(cbbDatabaseEngine, &QComboBox::currentIndexChanged, this, &ServerSettingsForm::engineChanged);
    connect(btnTestConnection, &TvxButton::clicked, this, &ServerSettingsForm::testConnectionClick);
    // The combo now shows item 0, the Sqlite one, so this first call starts the server fields and
    // the test button disabled.
    engineChanged();
}

void ServerSettingsForm::load(const DatabaseSettings &s)
{
    // If s.engine matches no item, findData gives -1, which leaves no item chosen, and
    // engineChanged then treats the engine as not PostgreSQL.
    cbbDatabaseEngine->setCurrentIndex(cbbDatabaseEngine->findData(int(s.engine)));
    edtServerHost->setText(s.host);
    edtServerPort->setValue(s.port);
    edtServerDatabase->setText(s.database);
    edtServerUser->setText(s.user);
    edtServerPassword->setText(s.password);
    // The hint to retype appears only when the stored password could not be read.
    edtServerPassword->setPlaceholderText(s.passwordUnreadable ? QStringLiteral("رمز عبور را دوباره وارد نمایید")
                                                               : QString());
    // A message from an earlier test would describe different settings, so it is cleared.
    lblConnectionResult->clear();
    // currentIndexChanged fires only when the index actually changes, so this explicit call keeps
    // the enabled state right when the engine stays the same.
    engineChanged();
}

DatabaseSettings ServerSettingsForm::settings() const
{
    DatabaseSettings s;
    // Host, database and user lose their surrounding spaces; the password is kept exactly as
    // typed.
    s.engine = DatabaseSettings::Engine(cbbDatabaseEngine->currentData().toInt());
    s.host = edtServerHost->text().trimmed();
    s.port = edtServerPort->value();
    s.database = edtServerDatabase->text().trimmed();
    s.user = edtServerUser->text().trimmed();
    s.password = edtServerPassword->text();
    return s;
}

void ServerSettingsForm::setEditable(bool editable)
{
    // Kept so that later calls to engineChanged, after an engine change or at the end of a test,
    // keep the fields locked.
    m_editable = editable;
    cbbDatabaseEngine->setEnabled(editable);
    engineChanged();
}

void ServerSettingsForm::showEngineChoice(bool show)
{
    cbbDatabaseEngine->setVisible(show);
    // The engine's caption label was put at cell (0,0) in the constructor. No pointer to it is
    // kept, so it is found by its position.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        if (QLayoutItem *label = grid->itemAtPosition(0, 0); label && label->widget())
            label->widget()->setVisible(show);
}

// m_test is created on the first click, so this is false until then.
bool ServerSettingsForm::isTesting() const { return m_test && m_test->isRunning(); }

void ServerSettingsForm::engineChanged()
{
    const bool server = cbbDatabaseEngine->currentData().toInt() == int(DatabaseSettings::Engine::PostgreSql);
    for (QWidget *w : std::initializer_list<QWidget *>{edtServerHost, edtServerPort, edtServerDatabase, edtServerUser,
                                                       edtServerPassword})
        w->setEnabled(server && m_editable);
    // m_editable is ignored here, so a read-only form can still test. Disabling the button while a
    // test runs keeps to one test at a time.
    btnTestConnection->setEnabled(server && !isTesting());
}

void ServerSettingsForm::testConnectionClick()
{
    // The slot is public, so this guard also covers calls that do not come from the disabled
    // button.
    if (isTesting())
        return;
    DatabaseSettings typed = settings();
    // Forced because settings() takes the engine from the combo, which may still show Sqlite.
    typed.engine = DatabaseSettings::Engine::PostgreSql;
    // The worker writes the answer here; the window's thread reads it once the work is over.
    auto answer = std::make_shared<ServerConnectionCheck::Result>();
    if (!m_test)
        m_test = new BackgroundTask({}, this);
    // Without this, each click would add another handler, and older handlers would show their own
    // stale answers.
    disconnect(m_test, &BackgroundTask::finished, this, nullptr);
    connect(m_test, &BackgroundTask::finished, this, [this, answer](int, const QString &) {
        lblConnectionResult->setText(answer->message);
        // Both Ready and Empty show green; every other outcome shows the accent colour.
        lblConnectionResult->setStyleSheet(
            Palette::sheet(answer->outcome == ServerConnectionCheck::Outcome::Ready ||
                                   answer->outcome == ServerConnectionCheck::Outcome::Empty
                               ? QStringLiteral("color: @Green;")
                               : QStringLiteral("color: @Accent;")));
        // Recomputes the test button's state now that the test is over.
        engineChanged();
        emit connectionTested(answer->reached());
    });
    // typed is captured by value, so edits made while the check runs do not change what is tested.
    // The outcome is returned as the task's int result.
    m_test->setWork([typed, answer](const auto &, const auto &, QString *) {
        *answer = ServerConnectionCheck::check(typed);
        return int(answer->outcome);
    });
    lblConnectionResult->setStyleSheet(Palette::sheet(QStringLiteral("color: @Label;")));
    lblConnectionResult->setText(testingText());
    m_test->start();
    // Called after start, so isTesting is true and the button stays disabled during the test.
    engineChanged();
}
