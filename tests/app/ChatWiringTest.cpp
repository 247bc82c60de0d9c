// The application's own wiring lays the team chat button over the main flow.
#include "app/MainFlowScreens.h"
#include "features/chat/TeamChatButton.h"
#include "support/TestEnvironment.h"

#include <QWidget>

namespace {

class ChatWiringTest : public VkTest {};

TEST_F(ChatWiringTest, TheStandardScreensMakeTheChatButtonHiddenWithoutASharedTeam)
{
    const MainFlowScreens screens = MainFlowScreens::standard();
    ASSERT_TRUE(screens.floatingButton);
    QWidget flow;
    QWidget* made = screens.floatingButton(&flow);
    auto* button = qobject_cast<TeamChatButton*>(made);
    ASSERT_NE(button, nullptr);
    // Nobody is signed in here: no context, nothing shown even when asked to show.
    button->show();
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->context().has_value());
}

} // namespace
