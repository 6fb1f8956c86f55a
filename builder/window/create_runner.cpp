#include "builder/window/create_runner.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>
#include <memory>
#include <thread>

namespace builder {

namespace {

// The note of a waiting create: its words and "Cancel". A window of its own, so that the
// disabled main window leaves it enabled.
std::unique_ptr<QDialog> WaitingNote(QWidget& owner, const QString& words,
                                     std::atomic<bool>& cancelled) {
    auto note = std::make_unique<QDialog>(nullptr, Qt::Dialog);
    note->setObjectName(kWaitingNoteName);
    note->setWindowTitle(owner.windowTitle());
    auto* layout = new QVBoxLayout(note.get());
    auto* text = new QLabel(words, note.get());
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), note.get());
    cancel->setObjectName(kWaitingCancelName);
    cancel->setDefault(true);
    layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, note.get(), [&cancelled, cancel] {
        cancelled = true;
        cancel->setEnabled(false);
    });
    // Closing the note is cancelling too.
    QObject::connect(note.get(), &QDialog::rejected, note.get(),
                     [&cancelled] { cancelled = true; });
    note->move(owner.geometry().center() - note->rect().center());
    note->show();
    note->activateWindow();
    return note;
}

}  // namespace

CreateResult RunCreateWhileResponsive(
    QWidget& owner, const std::function<CreateResult(const CreateWaiting&)>& create) {
    QEventLoop loop;
    std::atomic<bool> cancelled = false;
    std::unique_ptr<QDialog> note;
    CreateWaiting waiting;
    // Told on the create's thread; the note is made on the window's.
    waiting.waiting = [&](const std::string& message) {
        const QString words = QString::fromStdString(message);
        QMetaObject::invokeMethod(
            &loop, [&, words] { note = WaitingNote(owner, words, cancelled); },
            Qt::QueuedConnection);
    };
    waiting.cancelled = [&cancelled] { return cancelled.load(); };
    CreateResult result;
    std::thread worker([&] {
        result = create(waiting);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    note.reset();
    return result;
}

}  // namespace builder
