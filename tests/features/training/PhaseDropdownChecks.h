#pragma once

#include "core/AppIcon.h"
#include "logic/training/PhaseIcon.h"
#include "models/TrainingFields.h"
#include "support/UiTestHelper.h"
#include "widgets/AppColors.h"
#include "widgets/AppDropdown.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <gtest/gtest.h>

// A phase drop-down as the user opens it: every phase word carries its own phase
// icon and the open list draws it before the label; the "none" entry has none. The
// open list is written to the screenshot `shot`.
inline void expectPhaseIcons(AppDropdown* dropdown, const QString& shot)
{
    const QList<AppDropdownEntry>& entries = dropdown->entries();
    const QColor ink = AppColors::color(AppColors::seed);
    QList<int> phaseRows;
    for (const QString& word : TrainingFields::phaseWords()) {
        SCOPED_TRACE(word.toStdString());
        const auto found = std::find_if(entries.cbegin(), entries.cend(),
            [&word](const AppDropdownEntry& e) { return e.value == word; });
        ASSERT_NE(found, entries.cend());
        EXPECT_EQ(found->icon.pixmap(18, 18).toImage(), AppIcon::pixmap(PhaseIcon::of(word), ink, 18, 1.0).toImage());
        phaseRows << int(found - entries.cbegin());
    }
    EXPECT_TRUE(entries.first().icon.isNull()) << "no phase: no icon";

    QComboBox* combo = dropdown->comboBox();
    combo->showPopup();
    uitest::processEvents();
    QAbstractItemView* view = combo->view();
    const QImage image = uitest::shoot(view->window(), shot);
    ASSERT_FALSE(image.isNull());
    // Pixels darker than the list's white in the icon's place: 16 in, 18 wide.
    auto inkedIn = [&](int row) {
        const QRect rect = view->visualRect(combo->model()->index(row, 0));
        int inked = 0;
        for (int y = rect.center().y() - 9; y < rect.center().y() + 9; ++y)
            for (int x = rect.left() + 16; x < rect.left() + 34; ++x)
                if (uitest::colorAt(image, view->window(), view->viewport(), QPoint(x, y)).lightness() < 200)
                    ++inked;
        return inked;
    };
    for (int row : phaseRows)
        EXPECT_GT(inkedIn(row), 10) << "row " << row;
    combo->hidePopup();
    uitest::processEvents();
}
