/*
 * Shows a modal window while an older database file is brought up to the current schema on a
 * background task. upgradeIfNeeded decides whether an upgrade is due, opens the window and starts
 * the task from the window's event loop. The task's progress drives the bar, and a wait for
 * another program upgrading the same file reveals the waiting label. finished closes the window as
 * accepted or rejected and keeps the error text for the caller to show.
 */
#include "TfrmSchemaUpgrade.h"
#include "common/ui/AppLook.h"
#include "common/ui/TvxMessageBox.h"
#include "data/AppFolders.h"
#include "data/BackgroundTask.h"
#include "data/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmSchemaUpgrade::TfrmSchemaUpgrade(const QString &file, QWidget *parent) : QDialog(parent), m_file(file)
{
    setObjectName(QStringLiteral("frmSchemaUpgrade"));
    setWindowTitle(QStringLiteral("وانتور"));
    setLayoutDirection(Qt::RightToLeft);
    // With no close button, and with reject doing nothing, the window closes only through
    // finished.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    lblTitle = new QLabel(QStringLiteral("به روزرسانی ساختار پایگاه داده…"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(AppLook::font(15, true));
    pbUpgrade = new QProgressBar(this);
    pbUpgrade->setObjectName(QStringLiteral("pbUpgrade"));
    pbUpgrade->setRange(0, 100);
    pbUpgrade->setValue(0);
    lblWaiting = new QLabel(waitingText(), this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->setWordWrap(true);
    lblWaiting->hide();
    layout->addWidget(lblTitle);
    layout->addWidget(pbUpgrade);
    layout->addWidget(lblWaiting);
    setMinimumWidth(460);

    const QString target = m_file;
    // The worker may call back after the window is gone; the QPointer, checked on the GUI thread,
    // keeps such a late call from touching a destroyed label.
    QPointer<TfrmSchemaUpgrade> self(this);
    m_task = new BackgroundTask(
        [target, self](const DatabaseBackup::Progress &progress, const DatabaseBackup::Cancelled &cancelled, QString *error) {
            auto waiting = [self] {
                // Called on the worker's thread, so the label is shown through a queued call on
                // the application object rather than directly.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self] {
                        if (self)
                            self->lblWaiting->show();
                    },
                    Qt::QueuedConnection);
            };
            // The boolean result becomes 1 or 0, the int the task passes to finished.
            return SchemaUpgrade::run(target, progress, waiting, cancelled, error) ? 1 : 0;
        },
        this);
    connect(m_task, &BackgroundTask::progressChanged, pbUpgrade, &QProgressBar::setValue);
    connect(m_task, &BackgroundTask::finished, this, &TfrmSchemaUpgrade::finished);
}

TfrmSchemaUpgrade::~TfrmSchemaUpgrade() = default;

QString TfrmSchemaUpgrade::waitingText()
{
    return QStringLiteral("برنامه در جای دیگری همین پایگاه داده را به روز می کند؛ پس از پایان آن ادامه می دهیم. لطفاً صبر کنید…");
}

void TfrmSchemaUpgrade::start() { m_task->start(); }

void TfrmSchemaUpgrade::finished(int result, const QString &error)
{
    m_error = error;
    // Only a success fills the bar. Either way done ends exec: Accepted for 1, Rejected for
    // anything else.
    if (result == 1)
        pbUpgrade->setValue(100);
    done(result == 1 ? QDialog::Accepted : QDialog::Rejected);
}

bool TfrmSchemaUpgrade::upgradeIfNeeded(QWidget *parent)
{
    // The folders are prepared before the file path is asked for and checked for an upgrade.
    AppFolders::PrepareFolders();
    const QString file = AppFolders::DatabaseFile();
    if (!SchemaUpgrade::needed(file))
        return true;
    TfrmSchemaUpgrade window(file, parent);
    // Started from the window's own event loop: the window is on the screen from the first moment.
    QTimer::singleShot(0, &window, &TfrmSchemaUpgrade::start);
    if (window.exec() == QDialog::Accepted)
        return true;
    // A failure with no error text still gets a general message.
    TvxMessageBox::warn(parent, window.error().isEmpty() ? QStringLiteral("به روزرسانی ساختار پایگاه داده انجام نشد.")
                                                         : window.error());
    return false;
}
