// Previews of the users screen with a filled list, in the add and the edit state.
#include "PreviewRegistry.h"
#include "common/ui/TvxButton.h"
#include "data/TDM.h"
#include "shell/UserStore.h"
#include "shell/ui/TfrmMainForm.h"
#include "shell/ui/TfrmUser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// Two more users beside the sample ones: one without a photo and one whose role is unknown.
void seedUsers()
{
    // Guarded by the login-name check, so the repeated calls from both previews at both sizes add
    // the cashier only once.
    UserStore store(TDM::instance().db());
    if (!store.loginNameTaken(QStringLiteral("cashier"))) {
        UserStore::Entry e;
        e.id = QStringLiteral("cashier");
        e.email = QStringLiteral("cashier@shop.ir");
        e.name = QStringLiteral("سارا");
        e.family = QStringLiteral("محمدی نژاد");
        e.password = QStringLiteral("1234");
        e.roll = QStringLiteral("2");
        store.add(e);
    }
}

// Shows the main window with both timers stopped and opens the users frame, handing it back
// through screen, which must not be null; the frame is null if frmUser is not a TfrmUser.
TfrmMainForm *mainWithUsers(TfrmUser **screen)
{
    seedUsers();
    auto *main = new TfrmMainForm;
    main->tmrStart.stop();
    main->tmrSMSCheck.stop();
    main->resize(PreviewRegistry::screenSize());
    main->show();
    *screen = qobject_cast<TfrmUser *>(main->ShowFrame(QStringLiteral("frmUser")));
    return main;
}
} // namespace

REGISTER_PREVIEW("users_add_typing", [] {
    TfrmUser *users = nullptr;
    TfrmMainForm *main = mainWithUsers(&users);
    // The login name carries an apostrophe, and both password fields match.
    users->edtUSER_ID->setText(QStringLiteral("o'neil"));
    users->edtUSER_Email->setText(QStringLiteral("oneil@shop.ir"));
    users->edtUSER_Password->setText(QStringLiteral("secret"));
    users->edtUSER_RePassword->setText(QStringLiteral("secret"));
    users->edtUSER_Name->setText(QStringLiteral("علیرضا"));
    users->edtUSER_Family->setText(QStringLiteral("صادقی"));
    users->cmbUSER_Roll->setCurrentIndex(1);
    return static_cast<QWidget *>(main);
});

REGISTER_PREVIEW("users_edit", [] {
    TfrmUser *users = nullptr;
    TfrmMainForm *main = mainWithUsers(&users);
    // Selects the third row in the ID column, then presses Edit so the form loads that user.
    users->sgUsers->setCurrentCell(2, TfrmUser::colID);
    users->btnEdit->click();
    return static_cast<QWidget *>(main);
});
