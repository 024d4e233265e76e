/*
 * Answers the program's prompts without a user. While installed, each override notes the question
 * as a Call, takes the next answer from the queue of its kind and falls back to a fixed reply when
 * that queue is empty, marking the call as not scripted. Tests queue answers first, run the code,
 * then inspect `calls` and check with allAnswersUsed that nothing queued was left over. The queues
 * are independent, so order matters only within one kind.
 */
#include "support/fake_prompts.h"

#include <QFileInfo>
#include <QtTest>

namespace tess::test {

FakePrompts::FakePrompts() { prompts::install(this); }

// Leaves no prompts object installed instead of restoring an earlier one, so lifetimes of two
// fakes should not overlap.
FakePrompts::~FakePrompts() { prompts::install(nullptr); }

QList<FakePrompts::Call> FakePrompts::messages() const {
    QList<Call> out;
    for (const auto& c : calls)
        if (c.kind == Kind::Message) out << c;
    return out;
}

// The reference points into `calls` and may dangle once another prompt is recorded; copy it to
// keep it. Without any message box a shared blank Call is returned.
const FakePrompts::Call& FakePrompts::lastMessage() const {
    for (auto it = calls.crbegin(); it != calls.crend(); ++it)
        if (it->kind == Kind::Message) return *it;
    static const Call none{Kind::Message};
    return none;
}

int FakePrompts::count(Kind kind) const {
    int n = 0;
    for (const auto& c : calls) n += c.kind == kind;
    return n;
}

bool FakePrompts::allAnswersUsed() const {
    return m_messages.isEmpty() && m_texts.isEmpty() && m_ints.isEmpty() && m_open.isEmpty() && m_save.isEmpty() &&
           m_dirs.isEmpty() && m_execs.isEmpty() && m_menus.isEmpty();
}

QMessageBox::StandardButton FakePrompts::message(const prompts::Message& m) {
    // Comes before recording and dequeuing: if the hook throws, no call is noted and the scripted
    // answer stays queued.
    if (beforeMessage) beforeMessage(m);
    Call c{Kind::Message, m.icon, m.title, m.text, m.buttons, m.defaultButton};
    c.parent = m.parent;
    QMessageBox::StandardButton answer;
    if (!m_messages.isEmpty()) {
        answer = m_messages.dequeue();
    } else {
        c.scripted = false;
        if (m.defaultButton != QMessageBox::NoButton) {
            answer = m.defaultButton;
        } else {
            answer = QMessageBox::Ok;
            // Buttons are single bits, so doubling b visits them from the lowest up: with Yes and
            // No offered and no default, Yes is answered.
            for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
                if (m.buttons.testFlag(QMessageBox::StandardButton(b))) {
                    answer = QMessageBox::StandardButton(b);
                    break;
                }
        }
    }
    calls << c;
    return answer;
}

std::optional<QString> FakePrompts::getText(const prompts::TextQuestion& q) {
    Call c{Kind::Text, QMessageBox::NoIcon, q.title, q.label};
    c.prefill = q.text;
    c.parent = q.parent;
    std::optional<QString> answer;
    // A queued nullopt and an empty queue both cancel; only `scripted` tells them apart.
    if (!m_texts.isEmpty()) answer = m_texts.dequeue();
    else c.scripted = false;
    calls << c;
    return answer;
}

// With a range of 1 to 10, a scripted 50 is returned as 10, while a scripted nullopt remains a
// cancel.
std::optional<int> FakePrompts::getInt(const prompts::IntQuestion& q) {
    Call c{Kind::Int, QMessageBox::NoIcon, q.title, q.label};
    c.prefill = QString::number(q.value);
    c.parent = q.parent;
    std::optional<int> answer;
    if (!m_ints.isEmpty()) answer = m_ints.dequeue();
    else c.scripted = false;
    // The real dialog cannot return a value outside its range.
    if (answer) answer = qBound(q.minimum, *answer, q.maximum);
    calls << c;
    return answer;
}

prompts::FileAnswer FakePrompts::getOpenFileName(const prompts::FileQuestion& q) {
    Call c{Kind::OpenFile, QMessageBox::NoIcon, q.caption, q.filter};
    c.parent = q.parent;
    prompts::FileAnswer a;
    if (!m_open.isEmpty()) a = m_open.dequeue();
    else c.scripted = false;
    calls << c;
    return a;
}

prompts::FileAnswer FakePrompts::getSaveFileName(const prompts::FileQuestion& q) {
    Call c{Kind::SaveFile, QMessageBox::NoIcon, q.caption, q.filter};
    c.parent = q.parent;
    c.defaultSuffix = q.defaultSuffix;
    prompts::FileAnswer a;
    if (!m_save.isEmpty()) a = m_save.dequeue();
    else c.scripted = false;
    const QFileInfo typed(a.path);
    // No filter scripted: the one the dialog opens with, the first.
    const bool firstFilter =
        a.selectedFilter.isEmpty() || a.selectedFilter == q.filter.split(QStringLiteral(";;")).value(0);
    // isDir looks at the disk, so a path naming an existing folder is left alone.
    const bool bareName = !typed.isDir() && !typed.fileName().contains(u'.');
    // With the suffix "docx" and the first filter, "out" becomes "out.docx", but "report.v2" stays
    // because it has a dot.
    if (!a.path.isEmpty() && !q.defaultSuffix.isEmpty() && firstFilter && bareName) a.path += u'.' + q.defaultSuffix;
    calls << c;
    return a;
}

QString FakePrompts::getExistingDirectory(const prompts::FileQuestion& q) {
    Call c{Kind::Directory, QMessageBox::NoIcon, q.caption, {}};
    c.parent = q.parent;
    QString a;
    if (!m_dirs.isEmpty()) a = m_dirs.dequeue();
    else c.scripted = false;
    calls << c;
    return a;
}

int FakePrompts::exec(QDialog& dialog) {
    Call c{Kind::Exec, QMessageBox::NoIcon, dialog.windowTitle(), {}};
    c.parent = dialog.parentWidget();
    int r = QDialog::Rejected;
    if (!m_execs.isEmpty()) {
        // Removed from the queue before it runs, so a dialog opened from within the handler takes
        // the next one.
        auto handler = m_execs.dequeue();
        r = handler(dialog);
    } else {
        c.scripted = false;
    }
    // Recorded only after the handler returns: prompts raised while the dialog ran stand before it
    // in `calls`.
    calls << c;
    return r;
}

int FakePrompts::execProgress(QDialog& dialog) {
    const int r = exec(dialog);
    // exec appends its own call last, even after nested prompts, so last() is the one for this
    // dialog.
    calls.last().progress = true;
    return r;
}

// Does not block and uses up no scripted answer.
void FakePrompts::showProgress(QDialog& dialog) {
    Call c{Kind::Progress, QMessageBox::NoIcon, dialog.windowTitle(), {}};
    c.parent = dialog.parentWidget();
    c.progress = true;
    calls << c;
    dialog.show();
}

QAction* FakePrompts::execMenu(QMenu& menu, const QPoint&) {
    QStringList entries;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) entries << a->text().remove(QLatin1Char('&'));
    Call c{Kind::Menu, QMessageBox::NoIcon, menu.title(), entries.join(QLatin1Char('|'))};
    c.parent = menu.parentWidget();
    QAction* chosen = nullptr;
    if (!m_menus.isEmpty()) {
        const QString wanted = m_menus.dequeue();
        // Compares the menu's own entries, not those of submenus: "&Open" matches "Open", and the
        // last of several equal texts wins. A text that matches nothing dismisses the menu, though
        // the call still counts as scripted.
        for (QAction* a : menu.actions())
            if (!wanted.isEmpty() && !a->isSeparator() && a->text().remove(QLatin1Char('&')) == wanted) chosen = a;
    } else {
        c.scripted = false;
    }
    calls << c;
    // The call is already recorded, so prompts opened by the action follow the menu in `calls`. A
    // disabled entry is not triggered and counts as a dismissal.
    if (chosen && chosen->isEnabled()) chosen->trigger();
    else chosen = nullptr;
    return chosen;
}

}  // namespace tess::test
