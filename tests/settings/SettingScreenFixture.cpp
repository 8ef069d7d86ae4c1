/*
 * Helpers for the settings screen's tests. choose queues a handler on a ModalAnswerer for the next
 * modal dialog: a QFileDialog has the path selected and is accepted, while an empty path or any
 * other dialog is rejected. settingsRows counts the rows in Settings.
 */
#include "SettingScreenFixture.h"

#include "data/Sql.h"

#include <QDialog>
#include <QFileDialog>

namespace SettingScreenFixture {
void choose(ModalAnswerer &answerer, const QString &path)
{
    answerer.onNext([path](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        if (!dialog || path.isEmpty()) {
            d->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which takes the selection
    });
}

int settingsRows(const QSqlDatabase &db) { return Sql::scalar(db, "SELECT COUNT(*) FROM Settings").toInt(); }
} // namespace SettingScreenFixture
