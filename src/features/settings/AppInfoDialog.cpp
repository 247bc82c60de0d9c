/*
 * Builds the about dialog and the release notes and legal texts that open over it. Each builder
 * makes a new InfoDialogFrame, reads its texts in that frame's language, sets the header, fills
 * the content column and opens the frame without waiting for it to close. The rows of the about
 * dialog call the other two builders with the about frame as context, which stacks the new dialog
 * on top of it. Release notes and legal texts share one scrolling column, and the text labels come
 * from one helper.
 */
#include "features/settings/AppInfoDialog.h"

#include "features/settings/InfoDialogFrame.h"
#include "l10n/AppLocale.h"
#include "logic/settings/AppChangelog.h"
#include "logic/settings/AppVersion.h"
#include "logic/settings/FaqContactSettings.h"
#include "widgets/DialogBody.h"
#include "widgets/AppColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The transparent background is appended straight to `style`, so a style passed in ends with a
// semicolon. A caller who wants a fill appends its own after this call, where it outranks this
// one. Without a parent the label has no owner until it reaches a layout that belongs to a widget.
QLabel* plain(const QString& text, const QString& style, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return label;
}

// A scrolling column of the frame's text height, with 16 points above and below.
QVBoxLayout* scrollingColumn(InfoDialogFrame* frame, QWidget* context)
{
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("infoScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Opened from the about dialog too: the height follows the application's window,
    // not the dialog it was opened from.
    scroll->setFixedHeight(InfoDialogFrame::textHeight(DialogBody::windowHeight(context)));
    // The page has no parent until setWidget() hands it to the scroll area, which then owns it
    // and, being resizable, keeps it as wide as the view. Its layout is set before that, as Qt
    // requires; the callers may go on filling the returned column afterwards.
    auto* inner = new QWidget();
    inner->setStyleSheet(QStringLiteral("background: white;"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 16, 6, 16);
    column->setSpacing(0);
    scroll->setWidget(inner);
    frame->content()->addWidget(scroll);
    return column;
}

// One row of the about dialog's link box: an accent icon, the label and a chevron.
QPushButton* linkRow(const QColor& accent, AppIconKind icon, const QString& label, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setCursor(Qt::PointingHandCursor);
    // The button has no text or icon of its own, only labels laid over it. It therefore needs a
    // name for screen readers and a minimum height, as a button's size hint does not count what a
    // layout inside it holds.
    row->setAccessibleName(label);
    row->setMinimumHeight(46);
    row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"
                                      "QPushButton:hover { background: rgba(38,50,56,0.05); }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 8, 6);
    layout->setSpacing(12);
    auto* mark = new QLabel(row);
    mark->setPixmap(AppIcon::pixmap(icon, accent, 20, row->devicePixelRatioF()));
    // The labels cover much of the button and let the mouse through, so that hover and clicks
    // belong to the button.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel* text = plain(label, QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                    .arg(QColor::fromRgba(AppColors::seed).name()), row);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* chevron = new QLabel(row);
    chevron->setPixmap(AppIcon::pixmap(AppIconKind::chevronRight, AppColors::color(AppColors::handle), 20,
                                       row->devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(mark);
    layout->addWidget(text, 1);
    layout->addWidget(chevron);
    return row;
}

// A holder's left margin indents the line, which fills the rest of the width. The link box passes
// 40: its rows start their label at 10 + 20 + 12 = 42, so the line begins just before the text and
// leaves the icons' column free. An indent of 0 gives a line over the full width.
QFrame* divider(QWidget* parent, int indent)
{
    auto* holder = new QFrame(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(indent, 0, 0, 0);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QColor::fromRgba(AppColors::outline).name()));
    layout->addWidget(line);
    return holder;
}

// The address the help page shows: the documents end with it rather than pointing there.
QString contactEmail()
{
    return QString::fromUtf8(FaqContactSettings::email);
}

} // namespace

// The order here is the order on the page. The contact address is passed into the last body, so a
// change of the address in FaqContactSettings needs no change to the translated texts.
QList<AppInfoDialog::Section> AppInfoDialog::termsSections(const AppLocalizations& t)
{
    return {
        {t.infoTermsS1Title(), t.infoTermsS1Body()},
        {t.infoTermsS2Title(), t.infoTermsS2Body()},
        {t.infoTermsS3Title(), t.infoTermsS3Body()},
        {t.infoTermsS4Title(), t.infoTermsS4Body()},
        {t.infoTermsS5Title(), t.infoTermsS5Body()},
        {t.infoTermsS6Title(), t.infoTermsS6Body()},
        {t.infoTermsS7Title(), t.infoTermsS7Body()},
        {t.infoTermsS8Title(), t.infoTermsS8Body()},
        {t.infoTermsS9Title(), t.infoTermsS9Body()},
        {t.infoTermsS10Title(), t.infoTermsS10Body()},
        {t.infoTermsS11Title(), t.infoTermsS11Body()},
        {t.infoTermsS12Title(), t.infoTermsS12Body()},
        {t.infoTermsS13Title(), t.infoTermsS13Body(contactEmail())},
    };
}

// Built like the terms, with the address in the last section. showDocument() walks whichever list
// it is given, so a section added here is shown without a change there.
QList<AppInfoDialog::Section> AppInfoDialog::privacySections(const AppLocalizations& t)
{
    return {
        {t.infoPrivacyS1Title(), t.infoPrivacyS1Body()},
        {t.infoPrivacyS2Title(), t.infoPrivacyS2Body()},
        {t.infoPrivacyS3Title(), t.infoPrivacyS3Body()},
        {t.infoPrivacyS4Title(), t.infoPrivacyS4Body()},
        {t.infoPrivacyS5Title(), t.infoPrivacyS5Body()},
        {t.infoPrivacyS6Title(), t.infoPrivacyS6Body()},
        {t.infoPrivacyS7Title(), t.infoPrivacyS7Body()},
        {t.infoPrivacyS8Title(), t.infoPrivacyS8Body()},
        {t.infoPrivacyS9Title(), t.infoPrivacyS9Body()},
        {t.infoPrivacyS10Title(), t.infoPrivacyS10Body()},
        {t.infoPrivacyS11Title(), t.infoPrivacyS11Body()},
        {t.infoPrivacyS12Title(), t.infoPrivacyS12Body()},
        {t.infoPrivacyS13Title(), t.infoPrivacyS13Body()},
        {t.infoPrivacyS14Title(), t.infoPrivacyS14Body()},
        {t.infoPrivacyS15Title(), t.infoPrivacyS15Body()},
        {t.infoPrivacyS16Title(), t.infoPrivacyS16Body(contactEmail())},
    };
}

// The returned frame is already open and deletes itself when it is closed, so a pointer that is
// kept for longer has to be a guarded one such as QPointer.
InfoDialogFrame* AppInfoDialog::show(QWidget* context)
{
    auto* frame = new InfoDialogFrame(context);
    frame->setObjectName(QStringLiteral("aboutDialog"));
    const AppLocalizations& t = AppLocale::textsOf(frame);
    const QString version = AppVersion::current();
    frame->setHeader(AppIconKind::volleyball, QStringLiteral("Volley K.E.L.M."), version, true);
    QVBoxLayout* column = frame->content();
    column->addSpacing(16);
    QLabel* tagline = plain(t.infoTagline(), QStringLiteral("color: %1; font-size: 14px;")
                                                 .arg(QColor::fromRgba(AppColors::softText).name()), frame);
    tagline->setObjectName(QStringLiteral("aboutTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    column->addWidget(tagline);
    column->addSpacing(14);

    auto* box = new QFrame(frame);
    box->setObjectName(QStringLiteral("aboutLinks"));
    // Selected by object name to keep the fill and the round corners on the box alone; a bare
    // declaration would reach the widgets inside it too.
    box->setStyleSheet(QStringLiteral("QFrame#aboutLinks { background: %1; border-radius: 14px; }")
                           .arg(QColor::fromRgba(AppColors::lightBackground).name()));
    auto* links = new QVBoxLayout(box);
    links->setContentsMargins(4, 4, 4, 4);
    links->setSpacing(0);
    QPushButton* terms = linkRow(QColor(0x6A, 0x1B, 0x9A), AppIconKind::gavel, t.infoTermsDocTitle(), box);
    terms->setObjectName(QStringLiteral("aboutTerms"));
    QPushButton* privacy = linkRow(QColor(0x15, 0x65, 0xC0), AppIconKind::privacy, t.infoPrivacyDocTitle(), box);
    privacy->setObjectName(QStringLiteral("aboutPrivacy"));
    QPushButton* changes = linkRow(QColor(0xF9, 0xA8, 0x25), AppIconKind::newReleases, t.infoChangelogLink(version), box);
    changes->setObjectName(QStringLiteral("aboutChangelog"));
    links->addWidget(terms);
    links->addWidget(divider(box, 40));
    links->addWidget(privacy);
    links->addWidget(divider(box, 40));
    links->addWidget(changes);
    column->addWidget(box);
    // The frame is also the context object, so the connections end with it. As the parent of what
    // it opens it stays behind the new dialog, and closing that one leads back here. `false` asks
    // for the terms, `true` for the privacy policy.
    QObject::connect(terms, &QPushButton::clicked, frame, [frame] { showDocument(frame, false); });
    QObject::connect(privacy, &QPushButton::clicked, frame, [frame] { showDocument(frame, true); });
    QObject::connect(changes, &QPushButton::clicked, frame, [frame] { showChangelog(frame); });

    column->addSpacing(14);
    column->addWidget(divider(frame, 0));
    column->addSpacing(12);
    auto* createdRow = new QHBoxLayout();
    createdRow->setSpacing(6);
    auto* person = new QLabel(frame);
    person->setPixmap(AppIcon::pixmap(AppIconKind::person, AppColors::color(AppColors::muted), 16, frame->devicePixelRatioF()));
    createdRow->addStretch(1);
    createdRow->addWidget(person);
    createdRow->addWidget(plain(t.infoCreatedBy(), QStringLiteral("color: %1; font-size: 12px;")
                                                       .arg(QColor::fromRgba(AppColors::muted).name()), frame));
    createdRow->addStretch(1);
    column->addLayout(createdRow);
    QLabel* maker = plain(QStringLiteral("TOLVANE"), QStringLiteral("color: %1; font-size: 18px; font-weight: 700;")
                                                         .arg(QColor::fromRgba(AppColors::seed).name()), frame);
    maker->setAlignment(Qt::AlignCenter);
    column->addWidget(maker);
    frame->open();
    return frame;
}

InfoDialogFrame* AppInfoDialog::showChangelog(QWidget* context)
{
    auto* frame = new InfoDialogFrame(context);
    frame->setObjectName(QStringLiteral("changelogDialog"));
    const AppLocalizations& t = AppLocale::textsOf(frame);
    frame->setHeader(AppIconKind::history, t.infoChangelogTitle(), QStringLiteral("Volley KELM"), false);
    QVBoxLayout* column = scrollingColumn(frame, context);
    bool first = true;
    for (const VersionLog& entry : AppChangelog::entries()) {
        const QStringList lines = entry.changesFor(t);
        // A version without changes is left out before its divider is added, and `first` turns
        // false only after a version that is shown. If the second of three versions has no lines,
        // the other two are parted by one divider, not two.
        if (lines.isEmpty())
            continue;
        if (!first) {
            column->addSpacing(14);
            column->addWidget(divider(frame, 0));
            column->addSpacing(14);
        }
        first = false;
        auto* head = new QHBoxLayout();
        head->setSpacing(8);
        QLabel* pill = plain(QStringLiteral("v") + entry.version(),
                             QStringLiteral("color: white; font-size: 12px; font-weight: 700; border-radius: 9px; padding: 2px 8px;"));
        pill->setObjectName(QStringLiteral("versionPill"));
        // plain() has already written a transparent background; the later declaration wins in a
        // style sheet, so the fill has to come after it. The badge below does the same.
        pill->setStyleSheet(pill->styleSheet() + QStringLiteral(" background: %1;").arg(QColor::fromRgba(AppColors::seed).name()));
        pill->setWordWrap(false);
        head->addWidget(pill);
        if (entry.isCurrent()) {
            QLabel* badge = plain(t.infoCurrentBadge(), QStringLiteral("color: white; font-size: 9px; font-weight: 800;"
                                                                       " letter-spacing: 0.6px; border-radius: 8px; padding: 2px 7px;"));
            badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" background: #F9A825;"));
            badge->setObjectName(QStringLiteral("currentBadge"));
            badge->setWordWrap(false);
            head->addWidget(badge);
        }
        head->addStretch(1);
        column->addLayout(head);
        column->addSpacing(10);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The gap stands between lines only: three lines get two gaps of 5, and the first
            // keeps to the 10 under the version.
            if (i > 0)
                column->addSpacing(5);
            auto* line = new QHBoxLayout();
            line->setSpacing(0);
            // The bullet is a label of its own, aligned to the top, so that a change that wraps
            // goes on under its own text and not under the bullet.
            QLabel* bullet = plain(QStringLiteral("•  "), QStringLiteral("color: %1; font-size: 13px;")
                                                            .arg(QColor::fromRgba(AppColors::softText).name()));
            bullet->setWordWrap(false);
            line->addWidget(bullet, 0, Qt::AlignTop);
            QLabel* text = plain(lines[i], QStringLiteral("color: %1; font-size: 13px;")
                                               .arg(QColor::fromRgba(AppColors::softText).name()));
            text->setObjectName(QStringLiteral("changeLine"));
            line->addWidget(text, 1);
            column->addLayout(line);
        }
    }
    frame->open();
    return frame;
}

// One builder serves both legal texts: `privacy` picks the object name, icon, title and sections,
// and the rest is shared.
InfoDialogFrame* AppInfoDialog::showDocument(QWidget* context, bool privacy)
{
    auto* frame = new InfoDialogFrame(context);
    frame->setObjectName(privacy ? QStringLiteral("privacyDialog") : QStringLiteral("termsDialog"));
    const AppLocalizations& t = AppLocale::textsOf(frame);
    frame->setHeader(privacy ? AppIconKind::privacy : AppIconKind::gavel,
                     privacy ? t.infoPrivacyDocTitle() : t.infoTermsDocTitle(), QStringLiteral("Volley KELM"), false);
    QVBoxLayout* column = scrollingColumn(frame, context);
    const QString ink = QColor::fromRgba(AppColors::seed).name();
    const QString soft = QColor::fromRgba(AppColors::softText).name();
    // The chosen list is a temporary; the range-based loop keeps it alive to its end, so `section`
    // stays valid throughout.
    for (const Section& section : privacy ? privacySections(t) : termsSections(t)) {
        QLabel* title = plain(section.first, QStringLiteral("color: %1; font-size: 12.5px; font-weight: 700;").arg(ink));
        title->setObjectName(QStringLiteral("sectionTitle"));
        column->addWidget(title);
        column->addSpacing(5);
        // Created empty because plain() sets the plain text format; the text goes in once the
        // label has been switched to rich text, which the line height needs.
        QLabel* body = plain(QString(), QStringLiteral("color: %1; font-size: 12px;").arg(soft));
        body->setObjectName(QStringLiteral("sectionBody"));
        // Line height 1.5; the text itself stays plain (it is shown unchanged).
        body->setTextFormat(Qt::RichText);
        // Escaping comes first, so that ampersands and angle brackets appear as written. Only then
        // do line feeds become break elements; the other way round, those elements would be
        // escaped as well and show up as text. A body of "A & B", a line feed and "C" is shown as
        // two lines.
        body->setText(QStringLiteral("<div style=\"line-height:150%\">") + section.second.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))
                      + QStringLiteral("</div>"));
        column->addWidget(body);
        column->addSpacing(14);
    }
    QLabel* date = plain(t.infoDocLastUpdated(t.infoDocLastUpdateDate()),
                         QStringLiteral("color: %1; font-size: 10.5px; font-style: italic;").arg(QColor::fromRgba(AppColors::muted).name()));
    date->setObjectName(QStringLiteral("documentDate"));
    column->addWidget(date);
    frame->open();
    return frame;
}
