/*
 * Asks the user, one box after another, what to do with each copy of old bytes that earlier runs
 * left. The answer leads to putting the bytes back, to deleting the copy, or to nothing at all,
 * which leaves it for the next start. Both actions can fail although the copy was free when it was
 * listed; they then read errno at once and end in a common failure box.
 */
#include "report/KeptOldBytesBox.h"

#include <QFile>
#include <QPushButton>
#include <cerrno>
#include <cstring>

#include "report/CopyProgress.h"
#include "report/StagedCopy.h"
#include "viewerlib/PlainTextBox.h"

namespace {

QString Local(const std::string& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

void KeptOldBytesBox::offerAll(QWidget* parent) {
    for (const KeptOldBytes::Left& left : KeptOldBytes::left()) offer(parent, left);
}

void KeptOldBytesBox::offer(QWidget* parent, const KeptOldBytes::Left& left) {
    // Without a name there is nowhere to put the bytes, so the text changes and Put Back is not
    // offered.
    const bool named = !left.file.empty();
    // Both paths go into one arg() call, which fills the places in a single pass; a "%2" within
    // the first path is left alone.
    const QString text =
        named ? tr("Sorvi ended while it wrote over %1, which may hold part of its new bytes. Its old bytes are "
                   "kept in %2.\nPut Back writes them over the file again; Delete Copy keeps the file as it is "
                   "now; Later asks again at the next start.")
                    .arg(Local(left.file), Local(left.copy))
              : tr("Sorvi ended while it wrote over a file whose name is lost. Its old bytes are kept in %1.\n"
                   "Delete Copy removes them; Later asks again at the next start.")
                    .arg(Local(left.copy));
    PlainTextBox box(QMessageBox::Warning, tr("File Left Part Written"), text, QMessageBox::NoButton, parent);
    QPushButton* back = named ? box.addButton(tr("Put Back"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* remove = box.addButton(tr("Delete Copy"), QMessageBox::DestructiveRole);
    // As the escape button, Later is also the answer when the box is closed without a choice.
    box.setEscapeButton(box.addButton(tr("Later"), QMessageBox::RejectRole));
    box.exec();
    // The null test matters: clickedButton() may be null, and would then equal the back button
    // that a nameless copy does not have.
    if (back != nullptr && box.clickedButton() == back) {
        putBack(parent, left);
    } else if (box.clickedButton() == remove) {
        // The class name is needed, because the local button pointer hides the method.
        KeptOldBytesBox::remove(parent, left);
    }
}

void KeptOldBytesBox::putBack(QWidget* parent, const KeptOldBytes::Left& left) {
    StagedCopy copy;
    CopyProgress progress(parent, Local(left.file), CopyProgress::Bytes::Old);
    // The first callback keeps the windows alive and always answers true, so it never asks for a
    // stop; the second feeds the progress window.
    const bool back = copy.putBack(
        left,
        [] {
            QCoreApplication::processEvents();
            return true;
        },
        [&progress](const StagedCopy::Progress& now) { progress.show(now); });
    if (!back) {
        // Copied before the texts are built, as those calls may change errno.
        const int code = errno;
        showFailure(parent, tr("The old bytes could not be put back into %1.").arg(Local(left.file)),
                    Local(left.copy), code);
        return;
    }
    PlainTextBox box(QMessageBox::Information, tr("File Left Part Written"),
                     tr("The old bytes of %1 were put back.").arg(Local(left.file)), QMessageBox::Ok, parent);
    box.exec();
}

void KeptOldBytesBox::remove(QWidget* parent, const KeptOldBytes::Left& left) {
    KeptOldBytes old;
    // Taking the copy locks it, so one that another run has taken since the listing is reported
    // and not deleted.
    if (old.take(left)) {
        old.drop();
        return;
    }
    const int code = errno;
    showFailure(parent, tr("The copy could not be deleted."), Local(left.copy), code);
}

// The number and message lines use the report creator's translations; strerror() answers in the
// locale's encoding, hence fromLocal8Bit().
void KeptOldBytesBox::showFailure(QWidget* parent, const QString& first, const QString& copy, int code) {
    const QString text =
        QStringList{first, QCoreApplication::translate("RaportCreator", "Error Code:%1").arg(code),
                    QCoreApplication::translate("RaportCreator", "Message:   %1")
                        .arg(QString::fromLocal8Bit(strerror(code))),
                    tr("The old bytes stay kept in %1; the next start offers them again.").arg(copy)}
            .join("\r\n");
    PlainTextBox box(QMessageBox::Critical, tr("File Left Part Written"), text, QMessageBox::Ok, parent);
    box.exec();
}
