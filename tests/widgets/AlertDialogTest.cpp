#include "widgets/AlertDialog.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using AlertDialogTest = VkTest;

// The buttons of a dialog as they stand, in the order they were added.
QList<QPushButton*> buttonsOf(AlertDialog* dialog)
{
    return dialog->findChildren<QPushButton*>();
}

// The proposal review's question when the value changed meanwhile: three buttons,
// whose German labels side by side need more than the dialog's largest width. They
// then stand one under the other, each whole at the right; where they fit they stay
// in one row, as a dialog with two buttons does.
TEST_F(AlertDialogTest, ButtonsThatDoNotFitSideBySideStandOneUnderTheOtherWhole)
{
    struct Case {
        const char* language;
        bool review; // the review's three buttons, else cancel and delete
        bool stacked;
    };
    const Case cases[] = {
        { "de", true, true },
        { "ja", true, false },
        { "en", true, false },
        { "de", false, false },
    };
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(c.language + std::string(c.review ? " review" : " delete"));
        QWidget window;
        window.resize(1024, 700);
        AppLocale::setContextLanguage(&window, language);
        window.show();
        const AppLocalizations& t = AppLocale::textsOf(&window);
        auto* dialog = new AlertDialog(t.proposalChangedTitle(),
            c.review ? t.proposalChangedBody(QStringLiteral("21"), QStringLiteral("23")) : t.archDeleteBody(), &window);
        dialog->addButton(t.commonCancel().toUpper(), AlertDialog::ButtonStyle::text, {});
        if (c.review) {
            dialog->addButton(t.proposalMarkObsolete(), AlertDialog::ButtonStyle::text, {});
            dialog->addButton(t.proposalApplyAnyway(), AlertDialog::ButtonStyle::filled, {});
        } else {
            dialog->addButton(t.commonDelete().toUpper(), AlertDialog::ButtonStyle::text, {}, QColor(0xF4, 0x43, 0x36));
        }
        dialog->open();
        ASSERT_TRUE(uitest::waitUntil([&] { return dialog->isVisible(); }));
        uitest::processEvents();

        EXPECT_EQ(uitest::clippedTexts(dialog), QStringList());
        const QList<QPushButton*> buttons = buttonsOf(dialog);
        for (QPushButton* button : buttons)
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        for (qsizetype i = 1; i < buttons.size(); ++i) {
            const QRect before = buttons[i - 1]->geometry();
            const QRect now = buttons[i]->geometry();
            if (c.stacked) {
                EXPECT_GT(now.top(), before.bottom()) << i;
                EXPECT_EQ(now.right(), before.right()) << i;
            } else {
                EXPECT_EQ(now.top(), before.top()) << i;
                EXPECT_GT(now.left(), before.right()) << i;
            }
        }
        uitest::shoot(dialog, QStringLiteral("alert-dialog-%1-%2").arg(language, c.review ? "review" : "delete"));
        static_cast<QDialog*>(dialog)->reject();
        uitest::processEvents();
    }
}

// A question opens with the focus on its filled button: Enter answers with it, Esc
// answers no; a key repeating because it is held from before answers nothing. A button the user moved the focus to is what Enter presses; a field
// to type into keeps the first focus.
TEST_F(AlertDialogTest, EnterPressesTheFilledButtonAndEscAnswersNo)
{
    enum class Key { enter, escape, otherButton };
    struct Case {
        Key key;
        const char* answer;
    };
    const Case cases[] = {{Key::enter, "yes"}, {Key::escape, "dismissed"}, {Key::otherButton, "no"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QWidget window;
        window.resize(1008, 652);
        window.show();
        QString answer;
        auto* dialog = new AlertDialog(QStringLiteral("Set over?"), QStringLiteral("Close it?"), &window);
        QPushButton* no = dialog->addButton(QStringLiteral("No, keep going"), AlertDialog::ButtonStyle::text,
                                            [&answer] { answer = QStringLiteral("no"); });
        QPushButton* yes = dialog->addButton(QStringLiteral("Yes, close it"), AlertDialog::ButtonStyle::filled,
                                             [&answer] { answer = QStringLiteral("yes"); });
        dialog->setOnDismiss([&answer] { answer = QStringLiteral("dismissed"); });
        dialog->open();
        ASSERT_TRUE(uitest::waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->focusWidget(), yes) << "the focus starts on the filled button";
        EXPECT_TRUE(yes->isDefault());
        QPointer<AlertDialog> open = dialog;
        // A key held down on the page under the question repeats into it: no answer.
        for (const Qt::Key held : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
            QKeyEvent repeat(QEvent::KeyPress, held, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(dialog->focusWidget(), &repeat);
            QApplication::sendEvent(dialog, &repeat);
        }
        // X repeats a held key as a release and a press at one instant, and the toolkit
        // marks only some of them as repeats: unmarked, they answer nothing either.
        windowkeys::Keyboard keyboard;
        for (const Qt::Key held : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space})
            keyboard.repeat(held, QString(), false, dialog);
        QCoreApplication::processEvents();
        EXPECT_TRUE(answer.isEmpty()) << answer.toStdString();
        ASSERT_TRUE(open && open->isVisible()) << "a held key left the question open";
        switch (c.key) {
        case Key::enter:
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            break;
        case Key::escape:
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            break;
        case Key::otherButton:
            no->setFocus(Qt::BacktabFocusReason);
            QTest::keyClick(no, Qt::Key_Return);
            break;
        }
        ASSERT_TRUE(uitest::waitUntil([&] { return !answer.isEmpty(); }));
        EXPECT_EQ(answer, QString::fromLatin1(c.answer));
        ASSERT_TRUE(uitest::waitUntil([&] { return !open || !open->isVisible(); })) << "closed";
    }

    QWidget window;
    window.show();
    auto* dialog = new AlertDialog(QStringLiteral("Reject?"), QStringLiteral("Why?"), &window);
    auto* reason = new QPlainTextEdit(dialog);
    dialog->addContent(reason);
    dialog->addButton(QStringLiteral("Cancel"), AlertDialog::ButtonStyle::text, {});
    QPushButton* reject = dialog->addButton(QStringLiteral("Reject"), AlertDialog::ButtonStyle::filled, {});
    dialog->open();
    ASSERT_TRUE(uitest::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_NE(dialog->focusWidget(), reject) << "the reason is typed first";
    dialog->close();
}

// A question whose answer destroys something opens on its safe answer, whatever the
// safe answer looks like: Enter alone gives it; the red answer must be chosen by
// moving the focus to it. Drawn filled, the red answer is never the default.
TEST_F(AlertDialogTest, ADestructiveAnswerLeavesTheFirstFocusToTheSafeOne)
{
    const AlertDialog::ButtonStyle safeStyles[] = {AlertDialog::ButtonStyle::text, AlertDialog::ButtonStyle::outlined};
    for (const AlertDialog::ButtonStyle safeStyle : safeStyles) {
        for (const bool tabFirst : {false, true}) {
            SCOPED_TRACE(tabFirst ? "focus moved to the red answer" : "Enter as it opens");
            QWidget window;
            window.resize(1008, 652);
            window.show();
            QString answer;
            auto* dialog
                = new AlertDialog(QStringLiteral("Are you absolutely sure?"), QStringLiteral("Forever."), &window);
            QPushButton* no = dialog->addButton(QStringLiteral("NO, GO BACK"), safeStyle,
                                                [&answer] { answer = QStringLiteral("no"); });
            QPushButton* yes = dialog->addButton(QStringLiteral("YES, DELETE EVERYTHING"),
                                                 AlertDialog::ButtonStyle::destructive,
                                                 [&answer] { answer = QStringLiteral("yes"); });
            dialog->open();
            ASSERT_TRUE(uitest::waitUntil([&] { return dialog->isVisible(); }));
            EXPECT_EQ(dialog->focusWidget(), no);
            EXPECT_FALSE(yes->isDefault());
            windowkeys::Keyboard keyboard;
            if (tabFirst) {
                keyboard.tap(Qt::Key_Tab, QStringLiteral("\t"), dialog);
                ASSERT_EQ(dialog->focusWidget(), yes);
            }
            keyboard.tap(Qt::Key_Return, QStringLiteral("\r"), dialog);
            ASSERT_TRUE(uitest::waitUntil([&] { return !answer.isEmpty(); }));
            EXPECT_EQ(answer, tabFirst ? QStringLiteral("yes") : QStringLiteral("no"));
        }
    }
}

} // namespace
