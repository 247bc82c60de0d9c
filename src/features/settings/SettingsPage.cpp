#include "features/settings/SettingsPage.h"

#include "l10n/AppLocale.h"
#include "widgets/AppColors.h"
#include "widgets/FocusRing.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::color(AppColors::lightBackground));
    setPalette(palette);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    layout_->addWidget(scroll_, 1);
    FocusRing::attach(this);
    // A language change rebuilds the page once the window has taken the new language.
    connect(&AppLocale::instance(), &AppLocale::changed, this, [this] {
        if (built_)
            rebuild();
    });
}

const AppLocalizations& SettingsPage::texts() const
{
    return parentWidget() ? AppLocale::textsOf(this) : AppLocale::texts();
}

void SettingsPage::rebuild()
{
    built_ = true;
    const AppLocalizations& t = texts();
    auto* bar = new TopBar(title(t), this);
    bar->setObjectName(QStringLiteral("settingsTopBar"));
    QToolButton* back = bar->addBack(t.commonBack());
    back->setObjectName(QStringLiteral("settingsBack"));
    connect(back, &QToolButton::clicked, this, &SettingsPage::leave);
    if (bar_) {
        delete layout_->replaceWidget(bar_, bar);
        bar_->hide();
        bar_->deleteLater();
    } else {
        layout_->insertWidget(0, bar);
    }
    bar_ = bar;

    // The control the keyboard was on (the Language tile, behind the question whether to
    // keep the language) is on the new page too: the focus goes on there, not out of the page.
    QString focusedName;
    if (QWidget* focused = window()->focusWidget(); focused && body_ && body_->isAncestorOf(focused))
        focusedName = focused->objectName();

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("settingsBody"));
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    buildBody(column, t);
    column->addStretch(1);
    // The old column may hold the control whose signal led here: it goes once that is over.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(body);
    body_ = body;
    if (!focusedName.isEmpty()) {
        if (QWidget* again = body->findChild<QWidget*>(focusedName); again && again->focusPolicy() != Qt::NoFocus)
            again->setFocus(Qt::OtherFocusReason);
    }
}

void SettingsPage::leave()
{
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}
