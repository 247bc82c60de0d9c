#include "features/archive/MatchCard.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/LineLabel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

namespace {

class LineLabelTest : public VkTest {};

// Each look of a match card's texts, in the list's style sheet, for texts of the
// eight languages (right to left too) and none: the one-line label asks for the
// sizes QLabel asks for and draws the same pixels.
TEST_F(LineLabelTest, SizesAndPixelsAreQLabels)
{
    struct Look {
        const char* name;
        int pixelSize;
        QFont::Weight weight;
        Qt::Alignment alignment;
        QSize fixed;
    };
    const Look looks[] = {
        {"match-row-sets", 15, QFont::Bold, Qt::AlignCenter, QSize(52, 44)},
        {"match-row-date", 12, QFont::Normal, Qt::AlignLeft | Qt::AlignVCenter, QSize()},
        {"match-row-planned", 10, QFont::ExtraBold, Qt::AlignLeft | Qt::AlignVCenter, QSize()},
        {"match-row-friendly", 10, QFont::Bold, Qt::AlignLeft | Qt::AlignVCenter, QSize()},
    };
    const QStringList texts = {
        QStringLiteral("3-1"),
        QStringLiteral("\u2013"),
        QStringLiteral("Sat 28 Nov 2026 \u00b7 18:30"),
        QStringLiteral("Sa., 28. Nov. 2026 \u00b7 18:30"),
        QStringLiteral("2026\u5e7411\u670828\u65e5(\u571f) 18:30"),
        QStringLiteral("FREUNDSCHAFTSSPIEL"),
        QStringLiteral("\u89aa\u5584\u8a66\u5408"),
        QStringLiteral("\u0648\u062f\u064a\u0629 12"),
        QStringLiteral("trailing  "),
        QString(),
    };
    QWidget list;
    list.setStyleSheet(MatchCard::listStyleSheet());
    auto* row = new QHBoxLayout(&list);
    list.resize(900, 80);
    list.show();
    for (const Look& look : looks) {
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(look.name) + " " + text.toStdString());
            QLabel plain(text, &list);
            LineLabel line(text, &list);
            for (QLabel* label : {&plain, static_cast<QLabel*>(&line)}) {
                label->setObjectName(QString::fromLatin1(look.name));
                label->setTextFormat(Qt::PlainText);
                QFont font = label->font();
                font.setPixelSize(look.pixelSize);
                font.setWeight(look.weight);
                label->setFont(font);
                label->setAlignment(look.alignment);
                if (look.fixed.isValid())
                    label->setFixedSize(look.fixed);
                row->addWidget(label);
                label->show();
            }
            uitest::processEvents();
            EXPECT_EQ(line.sizeHint(), plain.sizeHint());
            EXPECT_EQ(line.minimumSizeHint(), plain.minimumSizeHint());
            // Drawn in the same box: the layout may have given them different widths.
            line.resize(plain.size());
            EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
            // Narrower than its text: cut where QLabel cuts it.
            if (!look.fixed.isValid() && plain.width() > 12) {
                plain.setFixedWidth(plain.width() / 2);
                line.setFixedWidth(plain.width());
                line.resize(plain.size());
                EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
            }
            // A new text is laid out anew.
            plain.setText(text + QStringLiteral(" 2"));
            line.setText(text + QStringLiteral(" 2"));
            plain.setMinimumWidth(0);
            plain.setMaximumWidth(QWIDGETSIZE_MAX);
            line.setMinimumWidth(0);
            line.setMaximumWidth(QWIDGETSIZE_MAX);
            EXPECT_EQ(line.sizeHint(), plain.sizeHint());
            line.resize(plain.size());
            EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
        }
    }
}

} // namespace
